/*
 * Creates the eight tables in an empty database and fills a new database with its first rows.
 * createTables and fillDelivered both walk rightFields(), so the users table's rights columns and
 * the administrator's values stay in step. fillDelivered needs the tables that createTables makes.
 * The student index's name and statement come from one place, so code that drops the index and
 * builds it again uses the same name.
 */
#include "core/db/schema.h"

#include "core/app/school_settings.h"
#include "core/db/database.h"
#include "core/users/password.h"

namespace db::schema {

QStringList rightFields()
{
    QStringList fields;
    // Right_0 to Right_30 make 31 names; Right_33 and Right_34 bring the list to 33, with no
    // Right_31 or Right_32.
    for (int i = 0; i <= 30; ++i)
        fields << QStringLiteral("Right_%1").arg(i);
    fields << QStringLiteral("Right_33") << QStringLiteral("Right_34");
    return fields;
}

QStringList requiredTables()
{
    // The start-up table check and the row read both use this list, so a table added to
    // createTables belongs here too.
    return { app::kSettingsTable, QStringLiteral("users"), QStringLiteral("student"),
        QStringLiteral("teacher"), QStringLiteral("student_results"), QStringLiteral("subjects"),
        QStringLiteral("first_data"), QStringLiteral("forms_templates") };
}

void createTables(Database& database)
{
    // Text compares without regard to Latin letter case, as the program's
    // queries expect; ordering asks for the Arabic collation explicitly.
    const QString text = QStringLiteral(" TEXT COLLATE NOCASE");
    // The settings columns come from app::settingsTableColumns(), joined by commas.
    database.exec(
        QStringLiteral("CREATE TABLE %1 (%2)")
            .arg(app::kSettingsTable, app::settingsTableColumns().join(QStringLiteral(", "))));

    // nom is the key that login and reloadUser open a row by. The name and code compare without
    // regard to Latin case, while the password hash compares exactly.
    QStringList users { QStringLiteral("nom INTEGER PRIMARY KEY AUTOINCREMENT"),
        QStringLiteral("user_nam") + text, QStringLiteral("user_pass TEXT"),
        QStringLiteral("user_cod") + text };
    for (const auto& r : rightFields())
        users << r + QStringLiteral(" INTEGER");
    database.exec(QStringLiteral("CREATE TABLE users (%1)").arg(users.join(", ")));

    QStringList student;
    for (const char* f : { "id_nom", "nam", "nam1", "nam2", "nam3", "nam4", "nationality",
             "s_class", "s_section", "manteka", "madena", "id_dat", "id_from", "dat_melad" })
        student << QString::fromLatin1(f) + text;
    // order_class and Order_Section are the only INTEGER columns of the student table.
    student << QStringLiteral("order_class INTEGER") << QStringLiteral("Order_Section INTEGER")
            << QStringLiteral("takder_aam") + text;
    for (const char* f :
        { "count_daeef", "count_makpol", "count_jaeed", "count_jaeedjedan", "count_momtaz" })
        student << QString::fromLatin1(f) + text;
    database.exec(QStringLiteral("CREATE TABLE student (%1)").arg(student.join(", ")));

    // arg() fills every %1 with the same suffix, so even order_class in student_results stays
    // NOCASE text.
    database.exec(QStringLiteral("CREATE TABLE teacher (id_nom%1, nam%1)").arg(text));
    database.exec(QStringLiteral("CREATE TABLE student_results (id_nom%1, subject_nam%1, "
                                 "subject_grade%1, s_class%1, order_class%1, Order_Section%1, "
                                 "takder_aam%1)")
                      .arg(text));
    database.exec(
        QStringLiteral("CREATE TABLE subjects (subject_nam%1, subject_short_nam%1)").arg(text));
    database.exec(QStringLiteral("CREATE TABLE first_data (nom INTEGER PRIMARY KEY "
                                 "AUTOINCREMENT, kind_data%1, info%1)")
                      .arg(text));
    database.exec(QStringLiteral("CREATE TABLE forms_templates (nom INTEGER PRIMARY KEY "
                                 "AUTOINCREMENT, kind_template%1, nam_template%1, typ_template%1, "
                                 "code_template%1)")
                      .arg(text));
    // Both indexes cover id_nom and are created after their tables.
    database.exec(createStudentIndexSql());
    database.exec(QStringLiteral("CREATE INDEX results_id ON student_results (id_nom)"));
}

QString studentIndexName()
{
    return QStringLiteral("student_id");
}

QString createStudentIndexSql()
{
    return QStringLiteral("CREATE INDEX %1 ON student (id_nom)").arg(studentIndexName());
}

void fillDelivered(Database& database, const DeliveredAdmin& admin)
{
    QStringList names;
    QStringList marks;
    QVariantList values;
    // The names, one ? for each, and the values are all built from the same pairs, so they stay
    // aligned.
    for (const auto& [name, value] : app::settingsRowValues(app::deliveredSchoolSettings())) {
        names << name;
        marks << QStringLiteral("?");
        values << value;
    }
    database.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(app::kSettingsTable, names.join(QStringLiteral(", ")),
                          marks.join(QStringLiteral(", "))),
        values);

    const QList<QPair<QString, QString>> subjects {
        { QStringLiteral("الدراسات الإسلامية"), QStringLiteral("الإسلامية") },
        { QStringLiteral("اللغة العربية"), QStringLiteral("العربي") },
        { QStringLiteral("الرياضيات"), QStringLiteral("الرياضيات") },
        { QStringLiteral("العلوم"), QStringLiteral("العلوم") },
        { QStringLiteral("اللغة الإنجليزية"), QStringLiteral("الإنجليزي") },
        { QStringLiteral("الدراسات الاجتماعية"), QStringLiteral("الاجتماعيات") },
        { QStringLiteral("المهارات الرقمية"), QStringLiteral("الرقمية") },
        { QStringLiteral("التربية الفنية"), QStringLiteral("الفنية") },
        { QStringLiteral("التربية البدنية والدفاع عن النفس"), QStringLiteral("البدنية") },
    };
    // Each pair binds the full name and the short name as parameters.
    for (const auto& s : subjects)
        database.exec(QStringLiteral("INSERT INTO subjects (subject_nam, subject_short_nam) "
                                     "VALUES (?, ?)"),
            { s.first, s.second });

    QStringList userFields { QStringLiteral("user_nam"), QStringLiteral("user_pass"),
        QStringLiteral("user_cod") };
    // Only the result of users::hashPassword is stored; login checks it with verifyPassword.
    QVariantList userValues { admin.name, users::hashPassword(admin.password), admin.code };
    // Every right gets 1, all 33 of them. Because Right_0 is non-zero, login gives this user the
    // role admin.
    for (const auto& r : rightFields()) {
        userFields << r;
        userValues << 1;
    }
    QStringList userMarks;
    // 3 user fields plus 33 rights make 36 placeholders.
    for (int i = 0; i < userFields.size(); ++i)
        userMarks << QStringLiteral("?");
    database.exec(QStringLiteral("INSERT INTO users (%1) VALUES (%2)")
                      .arg(userFields.join(", "), userMarks.join(", ")),
        userValues);
}

} // namespace db::schema
