/*
 * Opens a Firebird attachment through the OO API. It builds a parameter block naming SYSDBA, the
 * password from ISC_PASSWORD (or a built-in default when that is unset or empty) and UTF8 as
 * character set, then attaches through the dispatcher. The provider and block are released, and
 * the caller owns the returned attachment.
 */
#include "BareAttachment.h"

#include <QByteArray>
#include <firebird/Interface.h>
#include <ibase.h>

using namespace Firebird;

IAttachment* attachBare(IMaster* master, ThrowStatusWrapper* status, const QString& database) {
    IXpbBuilder* dpb =
        master->getUtilInterface()->getXpbBuilder(status, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(status, isc_dpb_user_name, "SYSDBA");
    const QByteArray password = qgetenv("ISC_PASSWORD");
    dpb->insertString(status, isc_dpb_password,
                      password.isEmpty() ? "masterkey" : password.constData());
    dpb->insertString(status, isc_dpb_lc_ctype, "UTF8");
    IProvider* provider = master->getDispatcher();
    IAttachment* attachment =
        provider->attachDatabase(status, database.toUtf8().constData(),
                                 dpb->getBufferLength(status), dpb->getBuffer(status));
    provider->release();
    dpb->dispose();
    return attachment;
}
