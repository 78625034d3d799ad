#include "ui/caserequests.h"

#include <QCoreApplication>
#include <QPointer>

namespace CaseRequests {

namespace {
// Cleared by itself when the receiver is destroyed.
QPointer<QObject> g_receiver;

void post(QEvent::Type type, int parameter = -1)
{
    if (g_receiver)
        QCoreApplication::postEvent(g_receiver, new CaseRequestEvent(type, parameter));
}
} // namespace

void setReceiver(QObject *receiver)
{
    g_receiver = receiver;
}

QObject *receiver()
{
    return g_receiver;
}

void postOpenCase(int caseNumber)
{
    post(CaseRequestEvent::OpenCase, caseNumber);
}

void postSearchCase()
{
    post(CaseRequestEvent::SearchCase);
}

void postLock()
{
    post(CaseRequestEvent::Lock);
}

} // namespace CaseRequests
