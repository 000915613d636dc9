#pragma once

#include "gif/giphy/gif.h"
#include "gif/tenor/gif.h"

#include <QString>

#include <optional>

namespace pickora {

// The addresses the GIF tab shows and copies.

// The text form of the address of the result's "tinygif" rendition; none without one, or when it
// is not https (or http on this machine) or names a user.
std::optional<QString> tenorGifAddress(const TenorGif& gif);

// The url of the "fixed_width" rendition with every media-server host name (media, digits, a
// dot and the Giphy domain: the pattern setting) replaced by the direct-image host, and without
// anything from the first "?" on; none without images, fixedWidth or url, or when the address is
// not https (or http on this machine) or names a user.
std::optional<QString> giphyGifAddress(const GiphyGif& gif);
QString rewriteGiphyAddress(QString url);

// The HTML a GIF is copied as: a charset declaration and an image of the address, nothing else.
// The address is escaped (&, ", <, >), so one taken from a web answer cannot add markup to what
// the user pastes.
QString gifHtmlFragment(const QString& address);

// The last "/"-separated segment of the address: the file name offered with a copied GIF.
QString gifFileName(const QString& address);

} // namespace pickora
