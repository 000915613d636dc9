/*
 * Answers platform calls from plain fields in memory, so that tests can set state, read it back
 * and see which calls came in what order. A call that returns a task first awaits
 * FakeContext::enter, which logs it, waits at the gate and throws if it is set to fail; only then
 * does the method touch its fields, so a held or failed call leaves them as they were. Synchronous
 * calls use enterNow or write straight to the log, and the gate does not hold them. FakePlatform
 * installs the fakes in platform() and restores the earlier contents at its end.
 */
#include "fake_platform.h"

#include <stdexcept>
#include <utility>

namespace pickora::testing {

namespace {

// Uses the fewest digits that read back as the same double, so 500.0 is logged as "500" and 1.5 as
// "1.5", and tests can spell entries by hand.
QString number(double value) {
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString yesNo(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

QStringList CallLog::matching(const QString& prefix) const {
    QStringList result;
    for (const QString& entry : entries_) {
        if (entry.startsWith(prefix)) result.append(entry);
    }
    return result;
}

// The awaiter behind pass(). An open gate lets the coroutine run on without suspending; a closed
// one stores its handle, and control goes back to the caller until open() resumes it.
struct Gate::Wait {
    Gate* gate;
    bool await_ready() const noexcept { return gate->open_; }
    void await_suspend(std::coroutine_handle<> waiting) { gate->waiting_.push_back(waiting); }
    void await_resume() const noexcept {}
};

void Gate::open() {
    // Set before resuming, so that further calls made by a resumed coroutine pass straight
    // through.
    open_ = true;
    // The list is emptied before the loop, because a resumed coroutine may close the gate and wait
    // again, which would otherwise grow the vector being walked. Those taken here are all resumed
    // even if the gate closes again meanwhile.
    for (const std::coroutine_handle<> waiting : std::exchange(waiting_, {}))
        waiting.resume();
}

QCoro::Task<> Gate::pass() {
    co_await Wait{this};
}

// Takes its strings by value, since the coroutine may be suspended long after the caller's
// temporaries are gone.
QCoro::Task<> FakeContext::enter(QString method, QString details) {
    log.add(details.isEmpty() ? method : method + QLatin1Char(' ') + details);
    co_await gate.pass();
    // Looked up after the gate, so fail() and succeed() still affect a call that is waiting. The
    // name is compared without details: "windowManager.setSize" fails for every size.
    if (failing.contains(method)) throw std::runtime_error(("injected failure of " + method).toStdString());
}

void FakeContext::enterNow(const QString& method, const QString& details) {
    log.add(details.isEmpty() ? method : method + QLatin1Char(' ') + details);
    if (failing.contains(method)) throw std::runtime_error(("injected failure of " + method).toStdString());
}

QString describe(QSizeF size) {
    return number(size.width()) + QLatin1Char('x') + number(size.height());
}

QString describe(QPointF point) {
    return number(point.x()) + QLatin1Char(',') + number(point.y());
}

// Strings are logged bare, without the quotes of diagnostic notation, so the string "true" and the
// boolean true give the same text.
QString describe(const QCborValue& value) {
    if (value.isString()) return value.toString();
    return value.toDiagnosticNotation(QCborValue::Compact);
}

// Window manager.

void FakeWindowManager::emitEvent(const QString& name) {
    // Listeners may subscribe or unsubscribe while being called, so the loop walks a copy. One
    // added during delivery first hears the next event.
    const QList<WindowListener*> snapshot = listeners_;
    for (WindowListener* listener : snapshot) {
        // Checked against the live list before each call; the pointer is only compared, so a
        // listener that was removed and deleted is not touched.
        if (listeners_.contains(listener)) listener->onWindowEvent(name);
    }
}

QCoro::Task<> FakeWindowManager::ensureInitialized() {
    co_await c_.enter(QStringLiteral("windowManager.ensureInitialized"));
}

QCoro::Task<> FakeWindowManager::waitUntilReadyToShow() {
    co_await c_.enter(QStringLiteral("windowManager.waitUntilReadyToShow"));
}

QCoro::Task<bool> FakeWindowManager::isFullScreen() {
    co_await c_.enter(QStringLiteral("windowManager.isFullScreen"));
    // Read after the gate, so the answer is the state at the time of the reply, not of the call.
    co_return fullScreen;
}

QCoro::Task<> FakeWindowManager::setFullScreen(bool on) {
    co_await c_.enter(QStringLiteral("windowManager.setFullScreen"), yesNo(on));
    fullScreen = on;
}

QCoro::Task<bool> FakeWindowManager::isMaximized() {
    co_await c_.enter(QStringLiteral("windowManager.isMaximized"));
    co_return maximized;
}

// The direction appears only in the log; the flag is set the same way for both.
QCoro::Task<> FakeWindowManager::maximize(bool vertically) {
    co_await c_.enter(QStringLiteral("windowManager.maximize"),
                      vertically ? QStringLiteral("vertically") : QStringLiteral("fully"));
    maximized = true;
}

QCoro::Task<> FakeWindowManager::unmaximize() {
    co_await c_.enter(QStringLiteral("windowManager.unmaximize"));
    maximized = false;
}

QCoro::Task<bool> FakeWindowManager::isMinimized() {
    co_await c_.enter(QStringLiteral("windowManager.isMinimized"));
    co_return minimized;
}

QCoro::Task<> FakeWindowManager::restore() {
    co_await c_.enter(QStringLiteral("windowManager.restore"));
    minimized = false;
}

QCoro::Task<QSizeF> FakeWindowManager::getSize() {
    co_await c_.enter(QStringLiteral("windowManager.getSize"));
    co_return bounds.size();
}

// Keeps the top left corner: 500x350 at 100,100 set to 600x400 stays at 100,100. The minimum and
// maximum sizes are not applied.
QCoro::Task<> FakeWindowManager::setSize(QSizeF size) {
    co_await c_.enter(QStringLiteral("windowManager.setSize"), describe(size));
    bounds.setSize(size);
}

QCoro::Task<QRectF> FakeWindowManager::getBounds() {
    co_await c_.enter(QStringLiteral("windowManager.getBounds"));
    co_return bounds;
}

QCoro::Task<> FakeWindowManager::setBounds(QRectF value) {
    co_await c_.enter(QStringLiteral("windowManager.setBounds"),
                      describe(value.topLeft()) + QLatin1Char(' ') + describe(value.size()));
    bounds = value;
}

QCoro::Task<> FakeWindowManager::setPosition(QPointF topLeft) {
    co_await c_.enter(QStringLiteral("windowManager.setPosition"), describe(topLeft));
    // Moves the whole rectangle, so the size stays the same.
    bounds.moveTopLeft(topLeft);
}

// Only records the limit; bounds are left alone even when they are smaller.
QCoro::Task<> FakeWindowManager::setMinimumSize(QSizeF size) {
    co_await c_.enter(QStringLiteral("windowManager.setMinimumSize"), describe(size));
    minimumSize = size;
}

QCoro::Task<> FakeWindowManager::setMaximumSize(QSizeF size) {
    co_await c_.enter(QStringLiteral("windowManager.setMaximumSize"), describe(size));
    maximumSize = size;
}

QCoro::Task<> FakeWindowManager::setBackgroundColor(QColor color) {
    // The alpha comes first in the logged name, so opaque red reads "#ffff0000".
    co_await c_.enter(QStringLiteral("windowManager.setBackgroundColor"), color.name(QColor::HexArgb));
    backgroundColor = color;
}

QCoro::Task<> FakeWindowManager::setSkipTaskbar(bool skip) {
    co_await c_.enter(QStringLiteral("windowManager.setSkipTaskbar"), yesNo(skip));
    skipTaskbar = skip;
}

QCoro::Task<> FakeWindowManager::setTitle(QString value) {
    co_await c_.enter(QStringLiteral("windowManager.setTitle"), value);
    title = value;
}

// The button visibility is not stored and can be checked only through the log, as in "hidden
// true".
QCoro::Task<> FakeWindowManager::setTitleBarStyle(TitleBarStyle style, bool windowButtonVisibility) {
    co_await c_.enter(QStringLiteral("windowManager.setTitleBarStyle"),
                      (style == TitleBarStyle::hidden ? QStringLiteral("hidden") : QStringLiteral("normal")) +
                          QLatin1Char(' ') + yesNo(windowButtonVisibility));
    titleBarStyle = style;
}

QCoro::Task<> FakeWindowManager::setAsFrameless() {
    co_await c_.enter(QStringLiteral("windowManager.setAsFrameless"));
    frameless = true;
}

QCoro::Task<> FakeWindowManager::show() {
    co_await c_.enter(QStringLiteral("windowManager.show"));
    // The old values are taken before the change, so events report real transitions: a visible but
    // unfocused window sends only "focus", and one that is both sends nothing. The new state is in
    // place before listeners run.
    const bool wasVisible = visible, wasFocused = focused;
    visible = true;
    minimized = false;
    focused = true;
    if (!reportEvents) co_return;
    if (!wasVisible) emitEvent(QStringLiteral("show"));
    if (!wasFocused) emitEvent(QStringLiteral("focus"));
}

QCoro::Task<> FakeWindowManager::hide() {
    co_await c_.enter(QStringLiteral("windowManager.hide"));
    const bool wasVisible = visible, wasFocused = focused;
    visible = false;
    focused = false;
    if (!reportEvents) co_return;
    // Losing focus is reported before the hiding, the reverse of the order in show(). The task
    // completes only after the listeners have been called.
    if (wasFocused) emitEvent(QStringLiteral("blur"));
    if (wasVisible) emitEvent(QStringLiteral("hide"));
}

// Gives focus without making the window visible or ending its minimized state, unlike show().
QCoro::Task<> FakeWindowManager::focus() {
    co_await c_.enter(QStringLiteral("windowManager.focus"));
    const bool wasFocused = focused;
    focused = true;
    if (reportEvents && !wasFocused) emitEvent(QStringLiteral("focus"));
}

QCoro::Task<bool> FakeWindowManager::isVisible() {
    co_await c_.enter(QStringLiteral("windowManager.isVisible"));
    co_return visible;
}

QCoro::Task<bool> FakeWindowManager::isFocused() {
    co_await c_.enter(QStringLiteral("windowManager.isFocused"));
    co_return focused;
}

QCoro::Task<> FakeWindowManager::startDragging() {
    co_await c_.enter(QStringLiteral("windowManager.startDragging"));
}

QCoro::Task<> FakeWindowManager::startResizing(ResizeEdge edge) {
    co_await c_.enter(QStringLiteral("windowManager.startResizing"), resizeEdgeName(edge));
}

// Neither the gate nor the failure set applies here. A listener added twice is called twice per
// event, and removeListener drops both entries.
void FakeWindowManager::addListener(WindowListener* listener) {
    c_.log.add(QStringLiteral("windowManager.addListener"));
    listeners_.append(listener);
}

void FakeWindowManager::removeListener(WindowListener* listener) {
    c_.log.add(QStringLiteral("windowManager.removeListener"));
    listeners_.removeAll(listener);
}

// Window sizing.

void FakeWindowSizing::setMinimumSize(double width, double height) {
    c_.log.add(QStringLiteral("windowSizing.setMinimumSize ") + describe(QSizeF(width, height)));
    minimumSize = QSizeF(width, height);
}

void FakeWindowSizing::setMaximumSize(double width, double height) {
    c_.log.add(QStringLiteral("windowSizing.setMaximumSize ") + describe(QSizeF(width, height)));
    maximumSize = QSizeF(width, height);
}

// Screens.

FakeScreenGeometry::FakeScreenGeometry(FakeContext& context) : c_(context) {
    displays.append(Display{QStringLiteral("0"), QSizeF(1920, 1080), QPointF(0, 0), QSizeF(1920, 1040), 1.0});
}

QCoro::Task<Display> FakeScreenGeometry::primaryDisplay() {
    co_await c_.enter(QStringLiteral("screens.primaryDisplay"));
    // An empty list is an error here, while allDisplays() simply returns it empty.
    if (displays.isEmpty()) throw std::runtime_error("no display");
    co_return Display(displays.first());
}

QCoro::Task<QList<Display>> FakeScreenGeometry::allDisplays() {
    co_await c_.enter(QStringLiteral("screens.allDisplays"));
    co_return QList<Display>(displays); // copied: QCoro moves from a named value
}

QCoro::Task<QPointF> FakeScreenGeometry::cursorScreenPoint() {
    co_await c_.enter(QStringLiteral("screens.cursorScreenPoint"));
    co_return cursor;
}

// The rest.

QCoro::Task<std::optional<QColor>> FakeSystemTheme::accentColor() {
    co_await c_.enter(QStringLiteral("systemTheme.accentColor"));
    // A fresh copy is returned, as in allDisplays(), so that the field keeps its value for the
    // next call.
    co_return std::optional<QColor>(accent);
}

QCoro::Task<bool> FakeLinkOpener::open(QUrl url) {
    co_await c_.enter(QStringLiteral("links.open"), url.toString());
    // A refusal (`result` false) still leaves a log entry but nothing in `opened`; a call set to
    // fail throws instead of answering.
    if (result) opened.append(url);
    co_return result;
}

QCoro::Task<bool> FakeClipboard::writeText(QString value) {
    co_await c_.enter(QStringLiteral("clipboard.writeText"), value);
    if (result) text = value;
    co_return result;
}

QCoro::Task<bool> FakeClipboard::writeItem(ClipboardItem value) {
    // Only the suggested name is logged, and it is read before the item is moved into the field
    // below.
    co_await c_.enter(QStringLiteral("clipboard.writeItem"), value.suggestedName);
    if (result) {
        item = std::move(value);
        ++itemsWritten;
    }
    co_return result;
}

// The caller gets its answer at once, so a closed gate has no effect and an injected failure is
// thrown straight from the call.
QSet<HeldKey> FakeKeyboardState::heldKeys() {
    c_.enterNow(QStringLiteral("keyboard.heldKeys"));
    return held;
}

void FakePickTyper::rememberActiveWindow() {
    c_.enterNow(QStringLiteral("typer.rememberActiveWindow"));
}

QCoro::Task<bool> FakePickTyper::typeText(QString text) {
    co_await c_.enter(QStringLiteral("typer.typeText"), text);
    // The log holds every attempt, `typed` only those answered with true.
    if (result) typed.append(text);
    co_return result;
}

QCoro::Task<bool> FakePickTyper::pasteShortcut() {
    co_await c_.enter(QStringLiteral("typer.pasteShortcut"));
    if (result) ++pastes;
    co_return result;
}

QCoro::Task<PackageInfo> FakePackageInfoSource::packageInfo() {
    co_await c_.enter(QStringLiteral("packageInfo.packageInfo"));
    co_return PackageInfo(info);
}

QCoro::Task<QString> FakeAppSupport::directory() {
    co_await c_.enter(QStringLiteral("appSupport.directory"));
    co_return QString(path);
}

void FakeStartAtLogin::setup(QString name, QString path, QStringList arguments) {
    // With no arguments the entry ends in a space after the path, which an exact comparison has to
    // include.
    c_.enterNow(QStringLiteral("startAtLogin.setup"),
                name + QLatin1Char(' ') + path + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')));
    appName = name;
    appPath = path;
    args = arguments;
}

QCoro::Task<> FakeStartAtLogin::enable() {
    co_await c_.enter(QStringLiteral("startAtLogin.enable"));
    enabled = true;
}

QCoro::Task<> FakeStartAtLogin::disable() {
    co_await c_.enter(QStringLiteral("startAtLogin.disable"));
    enabled = false;
}

QCoro::Task<bool> FakeStartAtLogin::isEnabled() {
    co_await c_.enter(QStringLiteral("startAtLogin.isEnabled"));
    co_return enabled;
}

// Stores.

QCoro::Task<std::optional<QCborValue>> FakeKeyValueStore::get(QString key) {
    co_await c_.enter(name_ + QStringLiteral(".get"), key);
    // Looked up after the gate, so a value stored while the call waited is found. The const
    // iterator makes the return a copy, leaving the stored value intact.
    const auto it = values.constFind(key);
    if (it == values.constEnd()) co_return std::nullopt;
    co_return *it;
}

// Replaces any earlier value for the key. The entry holds both parts: "preferences.put", the key,
// then the value.
QCoro::Task<> FakeKeyValueStore::put(QString key, QCborValue value) {
    co_await c_.enter(name_ + QStringLiteral(".put"), key + QLatin1Char(' ') + describe(value));
    values.insert(key, value);
}

QCoro::Task<> FakeKeyValueStore::remove(QString key) {
    co_await c_.enter(name_ + QStringLiteral(".remove"), key);
    values.remove(key);
}

// The preferences store lives outside the map, so store("preferences") would make a second,
// separate store that logs under the same name.
FakeStoreEngine::FakeStoreEngine(FakeContext& context)
    : c_(context), preferences_(context, QStringLiteral("preferences")) {}

FakeKeyValueStore& FakeStoreEngine::store(const QString& name) {
    // Indexing creates an empty slot for a new name, which is filled once. Later calls return the
    // same store, so references stay valid as long as the engine lives.
    auto& slot = stores_[name];
    if (!slot) slot = std::make_unique<FakeKeyValueStore>(c_, name);
    return *slot;
}

void FakeStoreEngine::init(QString value) {
    c_.enterNow(QStringLiteral("stores.init"), value);
    home = value;
}

// Laziness shows only in the log. Opening a name again gives the same store with its values,
// including those a test put there beforehand. The engine keeps ownership of the pointer it
// returns.
QCoro::Task<KeyValueStore*> FakeStoreEngine::open(QString name, bool lazy) {
    co_await c_.enter(QStringLiteral("stores.open"),
                      name + (lazy ? QStringLiteral(" lazy") : QStringLiteral(" whole")));
    co_return &store(name);
}

QCoro::Task<KeyValueStore*> FakeStoreEngine::preferences() {
    co_await c_.enter(QStringLiteral("stores.preferences"));
    co_return &preferences_;
}

// Installation.

FakePlatform::FakePlatform() : previous_(platform()) {
    Platform& p = platform();
    p.windowManager = &windowManager;
    p.windowSizing = &windowSizing;
    p.screens = &screens;
    p.systemTheme = &systemTheme;
    p.links = &links;
    p.clipboard = &clipboard;
    p.keyboard = &keyboard;
    p.typer = &typer;
    p.packageInfo = &packageInfo;
    p.appSupport = &appSupport;
    p.startAtLogin = &startAtLogin;
    p.stores = &stores;
}

FakePlatform::~FakePlatform() {
    // Runs before the members are destroyed, so platform() stops pointing at the fakes while they
    // still exist.
    platform() = previous_;
}

} // namespace pickora::testing
