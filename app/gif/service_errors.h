#pragma once

#include <QString>

#include <exception>
#include <stdexcept>

class QNetworkReply;

namespace pickora {

// The failures of the web clients. Each what() is its text form in UTF-8; no
// text form holds a service key.

// A request that Tenor answered with a status other than 200.
class TenorException : public std::runtime_error {
  public:
    // `address` is the address as sent; the key in it (and any copy of `key` in the body) is
    // replaced by REDACTED before it is kept.
    TenorException(int statusCode, const QString& address, const QString& body, const QString& key = {});

    int statusCode() const { return statusCode_; }
    // The requested address with "key=REDACTED".
    const QString& address() const { return address_; }
    const QString& body() const { return body_; }
    QString toString() const;

  private:
    int statusCode_;
    QString address_;
    QString body_;
};

// A request that Giphy answered with a status other than 200.
class GiphyClientError : public std::runtime_error {
  public:
    GiphyClientError(int statusCode, const QString& exception, const QString& key = {});

    int statusCode() const { return statusCode_; }
    // The response body.
    const QString& exception() const { return exception_; }
    QString toString() const;

  private:
    int statusCode_;
    QString exception_;
};

// A request that got no HTTP answer: no network, a failed name lookup, a reset connection, the
// time-out. The message is Qt's, with any key redacted.
class TransportError : public std::runtime_error {
  public:
    TransportError(int networkError, const QString& message);
    int networkError() const { return networkError_; }

  private:
    int networkError_;
};

// An answer that is not the record it should be: not JSON, the wrong top level, a missing or
// mistyped member, a value out of range, or a body over the size limit.
class FormatError : public std::runtime_error {
  public:
    explicit FormatError(const std::string& message) : std::runtime_error(message) {}
};

// How a request failed, as a user is told: the service could not be reached (no network, a failed
// name lookup, the time-out), refused the request (401 or 403: the key), or failed otherwise (any
// other status, an answer that is not the record it should be).
enum class ServiceFailure { unreachable, refused, failed };
ServiceFailure serviceFailure(const std::exception_ptr& error);

// `text` with the value of every "key=" / "api_key=" query parameter, and every copy of `key`,
// replaced by REDACTED.
QString redactKeys(QString text, const QString& key = {});

} // namespace pickora
