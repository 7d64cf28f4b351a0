// Where the window opens when an X11 window manager sets its frame's extents
// late or changes them after the window is shown, which Qt learns of without
// telling anyone. A real window manager frames the window racing the program,
// so the test is the window manager itself, on a private Xvfb whose screen
// QORT5_SCREEN names: it answers _NET_REQUEST_FRAME_EXTENTS, honours the
// placement requests by their gravity as a framing manager does, and changes
// the extents when the test says so.
#include "window_fixture.h"

#include <QApplication>
#include <QHash>
#include <QMargins>
#include <QSet>
#include <QSocketNotifier>
#include <QTest>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// An Xvfb on a display number it chooses itself, so that parallel tests never collide.
class XvfbServer {
public:
    XvfbServer() = default;
    XvfbServer(const XvfbServer &) = delete;
    XvfbServer &operator=(const XvfbServer &) = delete;
    ~XvfbServer()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

    // Returns the display's name, or an empty one when the server did not start.
    QByteArray start(const QByteArray &program, QSize screen)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return {};
        const QByteArray displayFd = QByteArray::number(fds[1]);
        const QByteArray screenSpec = QByteArray::number(screen.width()) + 'x' + QByteArray::number(screen.height()) + "x24";
        pid_ = fork();
        if (pid_ == 0) {
            // No server outlives a test that crashed.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            close(fds[0]);
            const char *argv[] = {program.constData(), "-displayfd", displayFd.constData(), "-screen", "0",
                screenSpec.constData(), "-nolisten", "tcp", nullptr};
            execvp(argv[0], const_cast<char **>(argv));
            _exit(127);
        }
        close(fds[1]);
        QByteArray number;
        pollfd readable{fds[0], POLLIN, 0};
        char c = 0;
        while (pid_ > 0 && poll(&readable, 1, 20000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        return c == '\n' && !number.isEmpty() ? ':' + number : QByteArray();
    }

private:
    pid_t pid_ = -1;
};

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, false, std::uint16_t(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// A window manager that frames nothing for real: a window's frame is its
// _NET_FRAME_EXTENTS around it, placed as a reparenting manager places it.
class FakeWindowManager : public QObject {
    Q_OBJECT

public:
    // The extents it answers a request with, or sets when it maps a window.
    static constexpr QMargins FIRST_EXTENTS{1, 20, 1, 1};

    ~FakeWindowManager() override
    {
        delete notifier_;
        if (connection_)
            xcb_disconnect(connection_);
    }

    // Before the application connects, so that Qt reads what it supports.
    bool start(const QByteArray &display)
    {
        connection_ = xcb_connect(display.constData(), nullptr);
        if (xcb_connection_has_error(connection_))
            return false;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        extentsAtom_ = internAtom(connection_, "_NET_FRAME_EXTENTS");
        requestAtom_ = internAtom(connection_, "_NET_REQUEST_FRAME_EXTENTS");
        const xcb_atom_t supported[] = {extentsAtom_, requestAtom_};
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, root_, internAtom(connection_, "_NET_SUPPORTED"),
            XCB_ATOM_ATOM, 32, 2, supported);
        const quint32 mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        const std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
            xcb_request_check(connection_,
                xcb_change_window_attributes_checked(connection_, root_, XCB_CW_EVENT_MASK, &mask)),
            &std::free);
        return !error;
    }

    // Once the application's event loop exists.
    void watch()
    {
        notifier_ = new QSocketNotifier(xcb_get_file_descriptor(connection_), QSocketNotifier::Read);
        connect(notifier_, &QSocketNotifier::activated, this, &FakeWindowManager::handleEvents);
    }

    [[nodiscard]] bool askedBeforeMapping(xcb_window_t window) const { return askedBeforeMapping_.contains(window); }

    // The client's top-left on the screen.
    QPoint position(xcb_window_t window)
    {
        const QPoint position = positionNow(window);
        handleEvents();
        return position;
    }

    [[nodiscard]] QRect frame(xcb_window_t window, QSize size)
    {
        const QMargins extents = extents_.value(window);
        return QRect(position(window), size).marginsAdded(extents);
    }

    void setExtents(xcb_window_t window, QMargins extents)
    {
        extents_[window] = extents;
        const quint32 values[] = {quint32(extents.left()), quint32(extents.right()), quint32(extents.top()),
            quint32(extents.bottom())};
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, extentsAtom_, XCB_ATOM_CARDINAL, 32, 4, values);
        xcb_flush(connection_);
    }

    void move(xcb_window_t window, QPoint position)
    {
        const quint32 values[] = {quint32(position.x()), quint32(position.y())};
        xcb_configure_window(connection_, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
        xcb_flush(connection_);
    }

private:
    QPoint positionNow(xcb_window_t window)
    {
        const std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> reply(
            xcb_translate_coordinates_reply(connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr),
            &std::free);
        return reply ? QPoint(reply->dst_x, reply->dst_y) : QPoint(-1, -1);
    }

    void handleEvents()
    {
        // Replies read elsewhere can leave events queued that the socket no longer announces.
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection_)) {
            handle(event);
            std::free(event);
        }
        xcb_flush(connection_);
    }

    void handle(const xcb_generic_event_t *event)
    {
        switch (event->response_type & ~0x80) {
        case XCB_CLIENT_MESSAGE: {
            const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(event);
            if (message->type != requestAtom_)
                break;
            if (!mapped_.contains(message->window))
                askedBeforeMapping_.insert(message->window);
            setExtents(message->window, FIRST_EXTENTS);
            break;
        }
        case XCB_CONFIGURE_REQUEST: {
            const auto *request = reinterpret_cast<const xcb_configure_request_event_t *>(event);
            // NorthWest gravity places the frame's corner where asked, static the client's.
            const QPoint offset = staticGravity(request->window)
                ? QPoint()
                : QPoint(extents_.value(request->window).left(), extents_.value(request->window).top());
            quint32 values[4];
            int count = 0;
            if (request->value_mask & XCB_CONFIG_WINDOW_X)
                values[count++] = quint32(request->x + offset.x());
            if (request->value_mask & XCB_CONFIG_WINDOW_Y)
                values[count++] = quint32(request->y + offset.y());
            if (request->value_mask & XCB_CONFIG_WINDOW_WIDTH)
                values[count++] = request->width;
            if (request->value_mask & XCB_CONFIG_WINDOW_HEIGHT)
                values[count++] = request->height;
            xcb_configure_window(connection_, request->window,
                request->value_mask
                    & (XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT),
                values);
            break;
        }
        case XCB_MAP_REQUEST: {
            const xcb_window_t window = reinterpret_cast<const xcb_map_request_event_t *>(event)->window;
            // Framed on mapping when nobody asked before, around the corner the client chose.
            if (!extents_.contains(window)) {
                setExtents(window, FIRST_EXTENTS);
                if (!staticGravity(window))
                    move(window, positionNow(window) + QPoint(FIRST_EXTENTS.left(), FIRST_EXTENTS.top()));
            }
            mapped_.insert(window);
            xcb_map_window(connection_, window);
            break;
        }
        default: break;
        }
    }

    bool staticGravity(xcb_window_t window)
    {
        // WM_NORMAL_HINTS: flags first, the window gravity 18th, valid with flag PWinGravity.
        constexpr quint32 P_WIN_GRAVITY = 1U << 9;
        constexpr quint32 STATIC_GRAVITY = 10;
        const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(connection_,
                xcb_get_property(connection_, false, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 18),
                nullptr),
            &std::free);
        if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 18 * 4)
            return false;
        const auto *hints = static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
        return (hints[0] & P_WIN_GRAVITY) && hints[17] == STATIC_GRAVITY;
    }

    xcb_connection_t *connection_ = nullptr;
    QSocketNotifier *notifier_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    xcb_atom_t extentsAtom_ = XCB_ATOM_NONE;
    xcb_atom_t requestAtom_ = XCB_ATOM_NONE;
    QHash<xcb_window_t, QMargins> extents_;
    QSet<xcb_window_t> mapped_;
    QSet<xcb_window_t> askedBeforeMapping_;
};

QSize configuredScreen()
{
    const QStringList screen = qEnvironmentVariable("QORT5_SCREEN").split(u'x');
    return screen.size() == 2 ? QSize(screen[0].toInt(), screen[1].toInt()) : QSize();
}

// Where the frame goes: the design's position, moved inside the screen along an axis it does not fit.
QPoint expectedFrameCorner(QSize frame)
{
    const QSize screen = configuredScreen();
    return {std::min(808, screen.width() - frame.width()), std::min(179, screen.height() - frame.height())};
}

QString describe(QRect frame)
{
    return QStringLiteral("frame %1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
}

} // namespace

class TestFrameExtents : public QObject {
    Q_OBJECT

public:
    explicit TestFrameExtents(FakeWindowManager &windowManager) : windowManager_(windowManager) {}

private slots:
    void asksForTheFrameBeforeMapping();
    void followsTheFrameSetAfterShowing();

private:
    FakeWindowManager &windowManager_;
};

void TestFrameExtents::asksForTheFrameBeforeMapping()
{
    const WindowFixture window(QByteArray("a\n"));
    QVERIFY(window.started());
    const auto id = xcb_window_t(window.decoder().winId());
    // So that the manager can frame the window as it maps it.
    QVERIFY(windowManager_.askedBeforeMapping(id));
    const QSize size = window.decoder().size();
    QTRY_COMPARE(windowManager_.frame(id, size).topLeft(),
        expectedFrameCorner(size.grownBy(FakeWindowManager::FIRST_EXTENTS)));
}

void TestFrameExtents::followsTheFrameSetAfterShowing()
{
    const WindowFixture window(QByteArray("a\n"));
    QVERIFY(window.started());
    const auto id = xcb_window_t(window.decoder().winId());
    const QSize size = window.decoder().size();
    QTRY_COMPARE(windowManager_.frame(id, size).topLeft(),
        expectedFrameCorner(size.grownBy(FakeWindowManager::FIRST_EXTENTS)));
    // Settled: Qt has seen where the window went, and no expose or move of
    // the window's showing is left to place it again by chance.
    QTRY_COMPARE(window.decoder().frameGeometry(), windowManager_.frame(id, size));
    QGuiApplication::sync();

    // A title bar grown around the window: a property change, and no event of Qt's.
    const QMargins decorated(4, 28, 4, 4);
    windowManager_.setExtents(id, decorated);
    QTRY_COMPARE(windowManager_.frame(id, size).topLeft(), expectedFrameCorner(size.grownBy(decorated)));
    const QRect frame = windowManager_.frame(id, size);
    QVERIFY2(QRect(QPoint(), configuredScreen()).contains(frame), qPrintable(describe(frame)));
    QTRY_COMPARE(window.decoder().frameGeometry(), frame);
}

int main(int argc, char **argv)
{
    const QSize screen = configuredScreen();
    if (screen.isEmpty()) {
        std::fputs("QORT5_SCREEN must name the screen, as 800x600\n", stderr);
        return 1;
    }
    XvfbServer server;
    const QByteArray display = server.start(qgetenv("QORT5_XVFB"), screen);
    if (display.isEmpty()) {
        std::fputs("Xvfb did not start\n", stderr);
        return 1;
    }
    qputenv("DISPLAY", display);
    qputenv("QT_QPA_PLATFORM", "xcb");
    FakeWindowManager windowManager;
    if (!windowManager.start(display)) {
        std::fputs("the test could not become the window manager\n", stderr);
        return 1;
    }
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    windowManager.watch();
    TestFrameExtents test(windowManager);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_frame_extents.moc"
