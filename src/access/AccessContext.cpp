/*
 * Implements the context's helpers by handing each call to the read transaction, the connection or
 * the error handler.
 */
#include "access/AccessContext.h"

#include "platform/IErrorReporter.h"
#include "db/FirebirdConnection.h"
#include "db/Transaction.h"

namespace ovidat::access {

db::Transaction& AccessContext::reader()
{
    ReadTransaction.start();
    return ReadTransaction;
}

bool AccessContext::connected() const
{
    return DataBase.isOpen();
}

void AccessContext::showCurrentError()
{
    errorHandler.handleCurrent(true);
}

}  // namespace ovidat::access
