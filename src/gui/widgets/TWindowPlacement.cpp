/*
 * Remembers a top-level window's placement through an event filter on the window. The first Show
 * reads the stored rectangle and maximised flag from the user's registry key, fits them to the
 * current screens and applies them. Every Hide that is not a minimise writes them back. Each Show
 * also runs FitOnScreen, which caps the window and its minimum size to the screen it is on; when
 * the frame is still unknown at Show, the first Move or Resize that brings it fits once more.
 * Stored value names carry a suffix per display scale.
 */
#include "TWindowPlacement.h"

#include "Exceptions.h"
#include "TRegistryKey.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {
// Base value names; ValueName adds the scale suffix before they are read or written.
const QString kGeometry = QStringLiteral("Geometry");
const QString kMaximized = QStringLiteral("Maximized");

// An empty rectangle counts as 0; the width is widened to 64 bits before multiplying, so a large
// rectangle cannot overflow int.
qint64 Area(const QRect& aRect)
{
    return aRect.isEmpty() ? 0 : static_cast<qint64>(aRect.width()) * aRect.height();
}

// Writes "x,y,w,h", e.g. "100,50,800,600", the form RectOf reads back.
QString RectText(const QRect& aRect)
{
    return QStringLiteral("%1,%2,%3,%4").arg(aRect.x()).arg(aRect.y()).arg(aRect.width()).arg(aRect.height());
}

// " 100, 50,800,600" gives QRect(100,50,800,600); any other count of parts or a non-integer part
// gives a null rectangle, which Restore rejects as invalid.
QRect RectOf(const QString& aText)
{
    const QStringList parts = aText.split(QLatin1Char(','));
    if (parts.size() != 4) return {};
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts[i].trimmed().toInt(&ok);
        if (!ok) return {};
    }
    return {v[0], v[1], v[2], v[3]};
}
}  // namespace

TWindowPlacement::TWindowPlacement(QWidget* aWindow, const QString& aName) : QObject(aWindow), FWindow(aWindow), FName(aName)
{
    setObjectName(QStringLiteral("placement"));
    aWindow->installEventFilter(this);
}

// The name falls back from aName to the object name to the class name; the helper is parented to
// the window and is deleted with it.
TWindowPlacement* TWindowPlacement::Attach(QWidget* aWindow, const QString& aName)
{
    QString name = aName;
    if (name.isEmpty()) name = aWindow->objectName();
    if (name.isEmpty()) name = QString::fromLatin1(aWindow->metaObject()->className());
    return new TWindowPlacement(aWindow, name);
}

QString TWindowPlacement::ValueName(const QString& aBase, qreal aScale)
{
    if (qFuzzyCompare(aScale, 1.0) || aScale <= 0) return aBase;
    return aBase + QLatin1Char('@') + QString::number(aScale, 'g', 3);
}

// The screen sharing the largest area with aWanted wins; because the comparison is strict, a tie
// goes to the earlier screen in aScreens.
QRect TWindowPlacement::Fitted(const QRect& aWanted, const QList<QRect>& aScreens, const QRect& aPrimary, const QMargins& aFrame)
{
    QRect screen;
    qint64 best = 0;
    for (const QRect& s : aScreens) {
        const qint64 shared = Area(s.intersected(aWanted));
        if (shared > best) {
            best = shared;
            screen = s;
        }
    }
    // No screen overlaps aWanted, so screen is still the null rectangle.
    const bool lost = screen.isNull();
    if (lost) screen = aPrimary;
    // With neither an overlapping screen nor a primary one there is nothing to fit to.
    if (screen.isEmpty()) return aWanted;
    // the window's own area: its title bar stays on the screen too
    const QRect inner = screen.marginsRemoved(aFrame);
    if (!inner.isEmpty()) screen = inner;
    QRect fitted(aWanted.topLeft(), aWanted.size().boundedTo(screen.size()));
    // off every screen: centred on the primary one
    if (lost) fitted.moveCenter(screen.center());
    // The size is already within the screen, so the upper bound is never below the lower one, as
    // std::clamp needs. Example: screen 0,0 1920x1040 and wanted 1800,100 400x300 give a left of
    // 1919-400+1 = 1520.
    fitted.moveLeft(std::clamp(fitted.left(), screen.left(), screen.right() - fitted.width() + 1));
    fitted.moveTop(std::clamp(fitted.top(), screen.top(), screen.bottom() - fitted.height() + 1));
    return fitted;
}

QList<QRect> TWindowPlacement::AvailableScreens()
{
    QList<QRect> areas;
    for (const QScreen* s : QGuiApplication::screens()) areas << s->availableGeometry();
    return areas;
}

QRect TWindowPlacement::AvailablePrimary()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->availableGeometry() : QRect();
}

qreal TWindowPlacement::Scale() const
{
    return FWindow->devicePixelRatioF();
}

// The margins are the differences between frame and client area: frame 0,0 1000x800 and client
// 8,31 984x761 give 8,31,8,8.
QMargins TWindowPlacement::Frame() const
{
    const QRect frame = FWindow->frameGeometry(), inner = FWindow->geometry();
    const QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                           frame.bottom() - inner.bottom());
    // before the window manager framed the window the two agree, or are nonsense
    if (margins.left() < 0 || margins.top() < 0 || margins.right() < 0 || margins.bottom() < 0) return QMargins();
    return margins;
}

void TWindowPlacement::FitOnScreen()
{
    const QList<QRect> screens = AvailableScreens();
    if (screens.isEmpty()) return;
    const QMargins margins = Frame();
    // the screen the window is on, or would be put on
    const QRect on = Fitted(FWindow->geometry(), screens, AvailablePrimary());
    // the frame (title bar, borders) needs its room too
    const QSize frame(margins.left() + margins.right(), margins.top() + margins.bottom());
    QRect screen = AvailablePrimary();
    // The last screen holding the centre wins; if none holds it, the primary screen is kept.
    for (const QRect& s : screens)
        if (s.contains(on.center())) screen = s;
    // The room is at least 1x1, so a frame larger than the screen cannot give a negative size.
    const QSize room = (screen.size() - frame).expandedTo(QSize(1, 1));
    QLayout* layout = FWindow->layout();
    // what the layout needs beyond the screen is squeezed rather than put out of reach
    if (layout && (layout->totalMinimumSize().width() > room.width() || layout->totalMinimumSize().height() > room.height()))
        layout->setSizeConstraint(QLayout::SetNoConstraint);
    FWindow->setMinimumSize(FWindow->minimumSize().boundedTo(room));
    // A maximised or full-screen window is sized by the window manager; only its minimum was
    // capped.
    if (FWindow->isMaximized() || FWindow->isFullScreen()) return;
    const QRect fitted =
        Fitted(QRect(FWindow->geometry().topLeft(), FWindow->size().boundedTo(room)), screens, AvailablePrimary(), margins);
    // The geometry is set only when it differs, so a window that already fits is not moved.
    if (fitted != FWindow->geometry()) FWindow->setGeometry(fitted);
}

void TWindowPlacement::Store() const
{
    TRegistryKey key(TRegistryRoot::CurrentUser, WindowsKey + QLatin1Char('\\') + FName);
    const bool maximized = FWindow->isMaximized();
    // A maximised window stores its normal geometry, the one it returns to when it is restored.
    key.WriteString(ValueName(kGeometry, Scale()), RectText(maximized ? FWindow->normalGeometry() : FWindow->geometry()));
    key.WriteBool(ValueName(kMaximized, Scale()), maximized);
}

bool TWindowPlacement::Restore()
{
    TRegistryKey key(TRegistryRoot::CurrentUser, WindowsKey + QLatin1Char('\\') + FName);
    const QString geometry = ValueName(kGeometry, Scale()), maximized = ValueName(kMaximized, Scale());
    if (!key.ValueExists(geometry)) return false;
    const QRect stored = RectOf(key.ReadString(geometry));
    if (!stored.isValid()) return false;
    // The stored rectangle is fitted to the screens as they are now; the maximised state is added
    // afterwards, so the stored rectangle stays the normal geometry.
    FWindow->setGeometry(Fitted(stored, AvailableScreens(), AvailablePrimary(), Frame()));
    if (key.ValueExists(maximized) && key.ReadBool(maximized)) FWindow->setWindowState(FWindow->windowState() | Qt::WindowMaximized);
    return true;
}

bool TWindowPlacement::eventFilter(QObject* aWatched, QEvent* aEvent)
{
    if (aWatched == FWindow) {
        switch (aEvent->type()) {
        case QEvent::Show:
            // the settings are a convenience: a window whose place cannot be read still opens
            if (!FRestored) {
                FRestored = true;
                try {
                    // Restore runs only on the first Show; a thrown Exception leaves
                    // FPlaceRestored false.
                    FPlaceRestored = Restore();
                } catch (const Exception&) {
                }
            }
            FitOnScreen();
            // With no frame yet, the next Move or Resize that brings one fits the window again,
            // once.
            FRefitWithFrame = Frame().isNull();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (FRefitWithFrame && !Frame().isNull()) {
                FRefitWithFrame = false;
                FitOnScreen();
            }
            break;
        case QEvent::Hide:
            // a minimised window hides too: its place is the one to come back to
            if (!FWindow->isMinimized()) {
                try {
                    Store();
                } catch (const Exception&) {
                }
            }
            break;
        default: break;
        }
    }
    // Events are only watched, never consumed.
    return QObject::eventFilter(aWatched, aEvent);
}
