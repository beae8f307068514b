#pragma once
// Adds a user row straight into a test's database: every right granted, the
// administrator's right (Right_0) only when asked.

#include "core/db/schema.h"
#include "core/users/password.h"
#include "support/program_folder.h"

namespace testing {

inline void addUserRow(const ProgramFolder& folder, const QString& name, const QString& code,
    const QString& password, bool admin)
{
    QStringList fields { QStringLiteral("user_nam"), QStringLiteral("user_cod"),
        QStringLiteral("user_pass") };
    QVariantList values { name, code, users::hashPassword(password) };
    QStringList marks { QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("?") };
    for (const QString& right : db::schema::rightFields()) {
        fields << right;
        values << ((right == QLatin1String("Right_0") && !admin) ? 0 : 1);
        marks << QStringLiteral("?");
    }
    folder.exec(QStringLiteral("INSERT INTO users (%1) VALUES (%2)")
                    .arg(fields.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
        values);
}

} // namespace testing
