#pragma once
// The program's private window message 1185: how forms reach the main
// window. wParam asks for the settings object (1347), the data module
// (1348) or the main menu (1349), re-applies rights (1350) or refreshes the
// open forms' data (1351). Sent, the answer comes back at once; posted, it
// is handled later on the window's thread and the answer is lost.

#include <QEvent>
#include <QtGlobal>

class QObject;

namespace fiscal::core {

inline constexpr int WM_TARVEL = 1185;
inline constexpr int TARVEL_GET_CONTROL = 1347;
inline constexpr int TARVEL_GET_DATAMODULE = 1348;
inline constexpr int TARVEL_GET_MAINMENU = 1349;
inline constexpr int TARVEL_REFRESH_ACCESS = 1350;
inline constexpr int TARVEL_REFRESH_DATA = 1351;

class TarvelEvent : public QEvent {
public:
    explicit TarvelEvent(int wParam) : QEvent(eventType()), wParam_(wParam) {}
    static QEvent::Type eventType();

    int wParam() const { return wParam_; }
    // The window's answer: a pointer to the object asked for, or 0.
    quintptr result() const { return result_; }
    void setResult(quintptr result) { result_ = result; }
    // The save broadcast of the data forms: they refreshed themselves.
    bool formsRefreshed() const { return formsRefreshed_; }
    void setFormsRefreshed(bool done) { formsRefreshed_ = done; }

private:
    int wParam_;
    quintptr result_ = 0;
    bool formsRefreshed_ = false;
};

// 0 when there is no target or it does not answer.
quintptr SendTarvelMessage(QObject* target, int wParam);
void PostTarvelMessage(QObject* target, int wParam);

}  // namespace fiscal::core
