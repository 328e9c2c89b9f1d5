#include "platform/WindowSystemNews.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <xcb/xcb.h>

#include <optional>

namespace {

struct TNewsListener {
    QPointer<QObject> Context;
    QPointer<QWidget> Window;
    std::function<void(TWindowSystemNews)> Call;
};

QList<TNewsListener> NewsListeners;

// Tells each listener of the window the news is about; listeners whose context or window is gone
// are dropped on the way.
void TellListeners(quint32 Native, TWindowSystemNews News)
{
    NewsListeners.removeIf([](const TNewsListener& Listener) { return !Listener.Context || !Listener.Window; });
    const QList<TNewsListener> Now = NewsListeners;
    for (const TNewsListener& Listener : Now)
        if (Listener.Context && Listener.Window && Listener.Window->internalWinId() == Native)
            Listener.Call(News);
}

std::optional<std::pair<quint32, TWindowSystemNews>> NewsOf(const xcb_generic_event_t* Event)
{
    switch (Event->response_type & 0x7f) {
    case XCB_REPARENT_NOTIFY:
        return std::pair(reinterpret_cast<const xcb_reparent_notify_event_t*>(Event)->window, TWindowSystemNews::Reparented);
    case XCB_CONFIGURE_NOTIFY:
        return std::pair(reinterpret_cast<const xcb_configure_notify_event_t*>(Event)->window, TWindowSystemNews::Configured);
    case XCB_MAP_NOTIFY:
        return std::pair(reinterpret_cast<const xcb_map_notify_event_t*>(Event)->window, TWindowSystemNews::Mapped);
    case XCB_UNMAP_NOTIFY:
        return std::pair(reinterpret_cast<const xcb_unmap_notify_event_t*>(Event)->window, TWindowSystemNews::Unmapped);
    case XCB_PROPERTY_NOTIFY:
        return std::pair(reinterpret_cast<const xcb_property_notify_event_t*>(Event)->window, TWindowSystemNews::PropertyChanged);
    default:
        return std::nullopt;
    }
}

class TWindowSystemNewsFilter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& Type, void* Message, qintptr*) override
    {
        if (NewsListeners.isEmpty() || Type != "xcb_generic_event_t")
            return false;
        const auto News = NewsOf(static_cast<const xcb_generic_event_t*>(Message));
        if (!News)
            return false;
        // Qt takes the event in right after this filter: the listeners are told once it has.
        QMetaObject::invokeMethod(
            qApp, [News] { TellListeners(News->first, News->second); }, Qt::QueuedConnection);
        return false;
    }
};

void InstallNewsFilter()
{
    static TWindowSystemNewsFilter* Filter = nullptr;
    if (Filter == nullptr && qApp != nullptr) {
        Filter = new TWindowSystemNewsFilter;
        qApp->installNativeEventFilter(Filter);
    }
}

} // namespace

bool WindowSystemTellsFrames() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

void ListenToWindowSystem(QObject* Context, QWidget* Window, std::function<void(TWindowSystemNews)> Listener)
{
    if (!WindowSystemTellsFrames())
        return;
    InstallNewsFilter();
    NewsListeners.append({Context, Window, std::move(Listener)});
}
