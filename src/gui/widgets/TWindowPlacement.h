#pragma once

#include <QList>
#include <QMargins>
#include <QObject>
#include <QRect>
#include <QString>

class QWidget;

// Keeps a top-level window on the screen and where the user left it: its size,
// position and maximised state are stored under the window's name in the
// user's settings when it hides, and given back when it shows. A window never
// opens larger than the available screen, nor needs a minimum size above it,
// and a stored position off every current screen (a screen that is gone) is
// moved back onto one.
class TWindowPlacement : public QObject {
    Q_OBJECT
public:
    // Settings key under which the windows are remembered, one subkey per window.
    static inline const QString WindowsKey = QStringLiteral("SOFTWARE\\Velderwerk\\KAVELO64\\Windows");

    // Looks after aWindow from now on (it owns the helper); aName: the key of its
    // values, by default the window's object name, else its class name.
    static TWindowPlacement* Attach(QWidget* aWindow, const QString& aName = QString());

    // aWanted moved and shrunk to lie on the screen it overlaps most, or on aPrimary
    // when it overlaps none (screens as their available areas), with room around
    // it for the window's frame (title bar, borders) where that is known.
    static QRect Fitted(const QRect& aWanted, const QList<QRect>& aScreens, const QRect& aPrimary, const QMargins& aFrame = QMargins());
    // The name of a stored value at a screen scale: aBase at 1, "aBase@2" at 2, "aBase@1.5" at 1.5.
    // A place kept at one scale is meaningless at another (its logical pixels differ).
    static QString ValueName(const QString& aBase, qreal aScale);
    // The available areas of the current screens and the primary one's.
    static QList<QRect> AvailableScreens();
    static QRect AvailablePrimary();

    const QString& Name() const { return FName; }
    // Brings the window within the screens and caps its minimum size there.
    void FitOnScreen();
    void Store() const;
    // Applies the stored placement; false when nothing was stored.
    bool Restore();
    // The window was given a stored place when it was first shown.
    bool PlaceRestored() const { return FPlaceRestored; }

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    TWindowPlacement(QWidget* aWindow, const QString& aName);
    qreal Scale() const;
    QMargins Frame() const;

    QWidget* FWindow;
    QString FName;
    bool FRestored = false;
    // the window manager gives the frame only after the first show: fit once more when it does
    bool FRefitWithFrame = false;
    bool FPlaceRestored = false;
};
