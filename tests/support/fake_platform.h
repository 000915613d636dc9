#pragma once

#include "link_opener/link_opener.h"
#include "native_extensions/native_extensions.h"
#include "platform_services/platform_services.h"
#include "screen_geometry/screen_geometry.h"
#include "system_theme/system_theme.h"
#include "ui/platform.h"
#include "window_manager/window_manager.h"
#include "window_sizing/window_sizing.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <coroutine>
#include <memory>
#include <optional>
#include <vector>

namespace pickora::testing {

// Every call on a fake, in order, as text: "windowManager.hide", "windowManager.setSize 500x350".
class CallLog {
  public:
    void add(const QString& entry) { entries_.append(entry); }
    const QStringList& entries() const { return entries_; }
    // The entries that start with `prefix`.
    QStringList matching(const QString& prefix) const;
    int count(const QString& entry) const { return static_cast<int>(entries_.count(entry)); }
    void clear() { entries_.clear(); }

  private:
    QStringList entries_;
};

// Holds replies back while closed: a call is logged at once and answered when the gate opens,
// right inside open(), in the order the calls came.
class Gate {
  public:
    bool isOpen() const { return open_; }
    void close() { open_ = false; }
    void open();
    QCoro::Task<> pass();

  private:
    struct Wait;
    bool open_ = true;
    std::vector<std::coroutine_handle<>> waiting_;
};

// What all fakes share: the log, the gate and the calls that are to fail.
struct FakeContext {
    CallLog log;
    Gate gate;
    // Names of calls ("windowManager.hide", "preferences.put") that throw std::runtime_error.
    QSet<QString> failing;

    // Logs the call, waits for the gate, then throws when the call is set to fail.
    QCoro::Task<> enter(QString method, QString details = {});
    // The same for calls that answer at once.
    void enterNow(const QString& method, const QString& details = {});
};

QString describe(QSizeF size);
QString describe(QPointF point);
QString describe(const QCborValue& value);

class FakeWindowManager : public WindowManager {
  public:
    explicit FakeWindowManager(FakeContext& context) : c_(context) {}

    // Window state, readable and settable by tests.
    bool visible = false, focused = false, minimized = false, maximized = false, fullScreen = false;
    QRectF bounds{100, 100, 500, 350};
    std::optional<QSizeF> minimumSize, maximumSize;
    QColor backgroundColor;
    bool skipTaskbar = false, frameless = false;
    QString title;
    TitleBarStyle titleBarStyle = TitleBarStyle::normal;
    // Whether show, hide and focus report their events to the listeners, as a window would.
    bool reportEvents = true;

    // Delivers an event to the listeners in order of subscription; a listener removed during
    // the delivery receives nothing more.
    void emitEvent(const QString& name);
    const QList<WindowListener*>& listeners() const { return listeners_; }

    QCoro::Task<> ensureInitialized() override;
    QCoro::Task<> waitUntilReadyToShow() override;
    QCoro::Task<bool> isFullScreen() override;
    QCoro::Task<> setFullScreen(bool on) override;
    QCoro::Task<bool> isMaximized() override;
    QCoro::Task<> maximize(bool vertically) override;
    QCoro::Task<> unmaximize() override;
    QCoro::Task<bool> isMinimized() override;
    QCoro::Task<> restore() override;
    QCoro::Task<QSizeF> getSize() override;
    QCoro::Task<> setSize(QSizeF size) override;
    QCoro::Task<QRectF> getBounds() override;
    QCoro::Task<> setBounds(QRectF bounds) override;
    QCoro::Task<> setPosition(QPointF topLeft) override;
    QCoro::Task<> setMinimumSize(QSizeF size) override;
    QCoro::Task<> setMaximumSize(QSizeF size) override;
    QCoro::Task<> setBackgroundColor(QColor color) override;
    QCoro::Task<> setSkipTaskbar(bool skip) override;
    QCoro::Task<> setTitle(QString title) override;
    QCoro::Task<> setTitleBarStyle(TitleBarStyle style, bool windowButtonVisibility) override;
    QCoro::Task<> setAsFrameless() override;
    QCoro::Task<> show() override;
    QCoro::Task<> hide() override;
    QCoro::Task<> focus() override;
    QCoro::Task<bool> isVisible() override;
    QCoro::Task<bool> isFocused() override;
    QCoro::Task<> startDragging() override;
    QCoro::Task<> startResizing(ResizeEdge edge) override;
    void addListener(WindowListener* listener) override;
    void removeListener(WindowListener* listener) override;

  private:
    FakeContext& c_;
    QList<WindowListener*> listeners_;
};

class FakeWindowSizing : public WindowSizing {
  public:
    explicit FakeWindowSizing(FakeContext& context) : c_(context) {}
    std::optional<QSizeF> minimumSize, maximumSize;
    void setMinimumSize(double width, double height) override;
    void setMaximumSize(double width, double height) override;

  private:
    FakeContext& c_;
};

class FakeScreenGeometry : public ScreenGeometry {
  public:
    explicit FakeScreenGeometry(FakeContext& context);
    QList<Display> displays; // the first is the primary one
    QPointF cursor{960, 540};
    QCoro::Task<Display> primaryDisplay() override;
    QCoro::Task<QList<Display>> allDisplays() override;
    QCoro::Task<QPointF> cursorScreenPoint() override;

  private:
    FakeContext& c_;
};

class FakeSystemTheme : public SystemTheme {
  public:
    explicit FakeSystemTheme(FakeContext& context) : c_(context) {}
    std::optional<QColor> accent;
    QCoro::Task<std::optional<QColor>> accentColor() override;

  private:
    FakeContext& c_;
};

class FakeLinkOpener : public LinkOpener {
  public:
    explicit FakeLinkOpener(FakeContext& context) : c_(context) {}
    bool result = true;
    QList<QUrl> opened;
    QCoro::Task<bool> open(QUrl url) override;

  private:
    FakeContext& c_;
};

class FakeClipboard : public Clipboard {
  public:
    explicit FakeClipboard(FakeContext& context) : c_(context) {}
    bool result = true;
    QString text;
    // The last item written, and how many items have been written.
    std::optional<ClipboardItem> item;
    int itemsWritten = 0;
    QCoro::Task<bool> writeText(QString text) override;
    QCoro::Task<bool> writeItem(ClipboardItem item) override;

  private:
    FakeContext& c_;
};

class FakeKeyboardState : public KeyboardState {
  public:
    explicit FakeKeyboardState(FakeContext& context) : c_(context) {}
    QSet<HeldKey> held;
    QSet<HeldKey> heldKeys() override;

  private:
    FakeContext& c_;
};

// Records what would be typed: "typer.rememberActiveWindow", "typer.typeText 🍕",
// "typer.pasteShortcut". `result` is the answer of the typing calls.
class FakePickTyper : public PickTyper {
  public:
    explicit FakePickTyper(FakeContext& context) : c_(context) {}
    bool result = true;
    bool offered = true; // the answer of available()
    QStringList typed;   // the texts typed, in order
    int pastes = 0;
    bool available() const override { return offered; }
    void rememberActiveWindow() override;
    QCoro::Task<bool> typeText(QString text) override;
    QCoro::Task<bool> pasteShortcut() override;

  private:
    FakeContext& c_;
};

class FakePackageInfoSource : public PackageInfoSource {
  public:
    explicit FakePackageInfoSource(FakeContext& context) : c_(context) {}
    PackageInfo info{QStringLiteral("pickora"), QStringLiteral("0.2.0"), QStringLiteral("3")};
    QCoro::Task<PackageInfo> packageInfo() override;

  private:
    FakeContext& c_;
};

class FakeAppSupport : public AppSupport {
  public:
    explicit FakeAppSupport(FakeContext& context) : c_(context) {}
    QString path = QStringLiteral("/home/user/.local/share/pickora");
    QCoro::Task<QString> directory() override;

  private:
    FakeContext& c_;
};

class FakeStartAtLogin : public StartAtLogin {
  public:
    explicit FakeStartAtLogin(FakeContext& context) : c_(context) {}
    QString appName, appPath;
    QStringList args;
    bool enabled = false;
    void setup(QString appName, QString appPath, QStringList args) override;
    QCoro::Task<> enable() override;
    QCoro::Task<> disable() override;
    QCoro::Task<bool> isEnabled() override;

  private:
    FakeContext& c_;
};

// An in-memory store; its calls are logged under its own name ("preferences.put window_size …").
class FakeKeyValueStore : public KeyValueStore {
  public:
    FakeKeyValueStore(FakeContext& context, QString name) : c_(context), name_(std::move(name)) {}
    const QString& name() const { return name_; }
    QMap<QString, QCborValue> values;
    QCoro::Task<std::optional<QCborValue>> get(QString key) override;
    QCoro::Task<> put(QString key, QCborValue value) override;
    QCoro::Task<> remove(QString key) override;

  private:
    FakeContext& c_;
    QString name_;
};

class FakeStoreEngine : public StoreEngine {
  public:
    explicit FakeStoreEngine(FakeContext& context);
    QString home;
    // The named stores, made at their first opening (or beforehand by a test through store()).
    FakeKeyValueStore& store(const QString& name);
    FakeKeyValueStore& preferencesStore() { return preferences_; }

    void init(QString home) override;
    QCoro::Task<KeyValueStore*> open(QString name, bool lazy) override;
    QCoro::Task<KeyValueStore*> preferences() override;

  private:
    FakeContext& c_;
    std::map<QString, std::unique_ptr<FakeKeyValueStore>> stores_;
    FakeKeyValueStore preferences_;
};

// All the fakes over one shared context. While it lives it is the process's platform(); the
// platform that was there before comes back when it goes.
class FakePlatform {
  public:
    FakePlatform();
    ~FakePlatform();
    FakePlatform(const FakePlatform&) = delete;
    FakePlatform& operator=(const FakePlatform&) = delete;

    FakeContext context;
    CallLog& log = context.log;

    FakeWindowManager windowManager{context};
    FakeWindowSizing windowSizing{context};
    FakeScreenGeometry screens{context};
    FakeSystemTheme systemTheme{context};
    FakeLinkOpener links{context};
    FakeClipboard clipboard{context};
    FakeKeyboardState keyboard{context};
    FakePickTyper typer{context};
    FakePackageInfoSource packageInfo{context};
    FakeAppSupport appSupport{context};
    FakeStartAtLogin startAtLogin{context};
    FakeStoreEngine stores{context};

    // Makes the named call throw from now on ("windowManager.hide", "preferences.put").
    void fail(const QString& method) { context.failing.insert(method); }
    void succeed(const QString& method) { context.failing.remove(method); }

  private:
    Platform previous_;
};

} // namespace pickora::testing
