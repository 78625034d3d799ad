#pragma once

#include <QEvent>

class QObject;

// A request posted to the main window by other screens: open a case (or run
// the case finder), run the case search, lock the workstation. The numbers are
// the ones every screen of the system posts, so they are fixed here.
class CaseRequestEvent : public QEvent
{
public:
    static constexpr QEvent::Type OpenCase = QEvent::Type(2048);   // parameter: a case number, -1 runs the finder
    static constexpr QEvent::Type SearchCase = QEvent::Type(2050);
    static constexpr QEvent::Type Lock = QEvent::Type(2051);

    explicit CaseRequestEvent(QEvent::Type type, int parameter = -1) : QEvent(type), m_parameter(parameter) {}
    int parameter() const { return m_parameter; }

private:
    int m_parameter;
};

// Screens post these without knowing the main window; the main window names
// itself as the receiver. With no receiver a request does nothing.
namespace CaseRequests {

void setReceiver(QObject *receiver);
QObject *receiver();

void postOpenCase(int caseNumber);
void postSearchCase();
void postLock();

} // namespace CaseRequests
