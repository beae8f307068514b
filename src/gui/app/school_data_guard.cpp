#include "gui/app/school_data_guard.h"

#include "core/app/config.h"
#include "core/common/bidi.h"
#include "core/program_folder/database_files.h"
#include "gui/ui/message.h"

#include <QDir>

namespace app {

namespace pf = program_folder;

namespace {

QString pathText(const pf::fs::path& path)
{
    return common::isolatedPath(QString::fromStdString(path.string()));
}

const QString kOpenAgain = QStringLiteral("، ثم افتح البرنامج من جديد.");

// What a program or tool that holds the data's guard is doing, told to the
// user who has to wait for it.
QString workMessage(const pf::GuardHolder& holder)
{
    if (!holder.known)
        return QStringLiteral("يعمل برنامج آخر أو إحدى أدوات البرنامج الآن على بيانات المدرسة. "
                              "انتظر حتى ينتهي")
            + kOpenAgain;
    switch (holder.work) {
    case pf::Work::Program: {
        QString where = holder.programFolder.empty()
            ? QStringLiteral("من مجلد آخر")
            : QStringLiteral("من مجلد البرنامج:\n%1\n")
                  .arg(common::isolatedPath(QString::fromStdString(holder.programFolder)));
        if (holder.host != pf::GuardHolder::thisComputer())
            where = QStringLiteral("على جهاز آخر (%1) ")
                        .arg(common::isolated(QString::fromStdString(holder.host)))
                + where;
        if (!holder.account.empty() && holder.account != pf::GuardHolder::thisAccount())
            where = QStringLiteral("في حساب المستخدم %1 ")
                        .arg(common::isolated(QString::fromStdString(holder.account)))
                + where;
        if (!where.endsWith(QLatin1Char('\n')))
            where += QLatin1Char('\n');
        return QStringLiteral("البرنامج مفتوح الآن على بيانات المدرسة نفسها %1ولا يعمل على "
                              "بيانات المدرسة إلا برنامج واحد في كل مرة. استخدم البرنامج "
                              "المفتوح، أو أغلقه")
                   .arg(where)
            + kOpenAgain;
    }
    case pf::Work::Move:
        return QStringLiteral("تُنقل بيانات المدرسة الآن إلى مجلد البرنامج الجديد. انتظر حتى "
                              "ينتهي النقل")
            + kOpenAgain;
    case pf::Work::Backup:
        return QStringLiteral("تُنسخ الآن نسخة احتياطية من بيانات المدرسة. انتظر حتى ينتهي النسخ")
            + kOpenAgain;
    case pf::Work::Restore:
        return QStringLiteral("تُرجَع الآن نسخة احتياطية إلى بيانات المدرسة. انتظر حتى ينتهي "
                              "الإرجاع")
            + kOpenAgain;
    case pf::Work::Maker:
        return QStringLiteral("تُنشأ الآن قاعدة بيانات المدرسة. انتظر حتى ينتهي إنشاؤها")
            + kOpenAgain;
    case pf::Work::Refresh:
        return QStringLiteral("يُحدَّث مجلد البرنامج الآن. انتظر حتى ينتهي التحديث") + kOpenAgain;
    }
    return {};
}

// The rule that refused a place for the school's data, in the user's words;
// `at`, the folder the rule names, on a line of its own unless it is the data
// folder itself, named already.
QString neverDataRule(const pf::NeverData& why, const pf::fs::path& folder)
{
    const bool itself = why.at == folder;
    // A path ends its line without a stop, which would read as part of it.
    const QString at = itself ? QStringLiteral(".") : QStringLiteral(":\n") + pathText(why.at);
    switch (why.kind) {
    case pf::NeverData::SystemFolder:
        return QStringLiteral("فهو مجلد من مجلدات النظام") + at;
    case pf::NeverData::InSystemFolder:
        return QStringLiteral("فهو داخل مجلد من مجلدات النظام") + at;
    case pf::NeverData::HomeFolder:
        return QStringLiteral("فهو مجلد المنزل لأحد مستخدمي الجهاز") + at;
    case pf::NeverData::HoldsHomeFolder:
        return QStringLiteral("فهو يحوي مجلد المنزل لأحد مستخدمي الجهاز") + at;
    case pf::NeverData::InCheckout:
        return (itself ? QStringLiteral("فهو مجلد مصدر البرنامج")
                       : QStringLiteral("فهو داخل مجلد مصدر البرنامج:\n") + pathText(why.at))
            + QStringLiteral("\nوحذف مجلد المصدر أو تنظيفه يحذف بيانات المدرسة معه.");
    case pf::NeverData::InBuild:
        return (itself ? QStringLiteral("فهو مجلد بناء للبرنامج")
                       : QStringLiteral("فهو داخل مجلد بناء للبرنامج:\n") + pathText(why.at))
            + QStringLiteral("\nوحذف مجلد البناء يحذف بيانات المدرسة معه.");
    case pf::NeverData::HoldsCheckout:
        return QStringLiteral("فهو يحوي مجلد مصدر البرنامج") + at;
    case pf::NeverData::HoldsBuild:
        return QStringLiteral("فهو يحوي مجلد بناء للبرنامج") + at;
    case pf::NeverData::ProgramFiles:
        return QStringLiteral("فهو مجلد برنامج، فيه ملف من ملفات البرنامج") + at;
    case pf::NeverData::HoldsProgramFolder:
        return QStringLiteral("فهو يحوي مجلد برنامج") + at;
    case pf::NeverData::HoldsSchoolData:
        return QStringLiteral("فهو يحوي مجلد بيانات مدرسة") + at;
    case pf::NeverData::TooFull:
        return QStringLiteral("ففيه أكثر من %1 ملف ومجلد، وهذا أكثر بكثير مما تحويه بيانات أي "
                              "مدرسة.")
            .arg(pf::NeverData::kMostEntries);
    }
    return {};
}

// A place refused for the school's data: which folder, the one rule that
// applied, and what to do, which fits the rule and whether data_folder is a
// link.
QString neverDataMessage(const pf::DataPlace& place, const pf::NeverData& why)
{
    QString text = place.linked
        ? QStringLiteral("مجلد بيانات المدرسة\n%1\nرابط يؤدي إلى\n%2\nوهذا مكان لا تُحفظ فيه "
                         "بيانات المدرسة، ")
              .arg(pathText(place.named), pathText(place.folder))
        : QStringLiteral("مجلد بيانات المدرسة\n%1\nمكان لا تُحفظ فيه بيانات المدرسة، ")
              .arg(pathText(place.folder));
    text += neverDataRule(why, place.folder) + QLatin1Char('\n');
    const bool holds = why.kind == pf::NeverData::HoldsHomeFolder
        || why.kind == pf::NeverData::HoldsCheckout || why.kind == pf::NeverData::HoldsBuild
        || why.kind == pf::NeverData::ProgramFiles || why.kind == pf::NeverData::HoldsProgramFolder
        || why.kind == pf::NeverData::HoldsSchoolData || why.kind == pf::NeverData::TooFull;
    if (!place.linked && holds)
        return text
            + QStringLiteral("لا يحوي مجلد البيانات إلا بيانات المدرسة: انقل ما ليس منها إلى "
                             "خارجه");
    if (!place.linked)
        return text
            + QStringLiteral("شغّل البرنامج من مجلد برنامج لك خارج هذا المكان (الأمر bash "
                             "scripts/run.sh يضعه في %1)")
                  .arg(common::isolatedPath(QStringLiteral("~/.local/share/vardelio")));
    if (why.kind == pf::NeverData::HoldsSchoolData)
        return text
            + QStringLiteral("فإن كانت بيانات المدرسة في ذلك المجلد فاجعل data_folder رابطاً إليه، "
                             "وإلا فاجعله رابطاً إلى مجلد لا يحوي إلا بيانات المدرسة");
    if (const auto data = why.programsDataFolder(place))
        return text
            + QStringLiteral("فإن كانت بيانات المدرسة هي بيانات ذلك البرنامج فاجعل data_folder "
                             "رابطاً إلى مجلد بياناته:\n%1\nوإلا فاجعله رابطاً إلى مجلد لا يحوي "
                             "إلا بيانات المدرسة")
                  .arg(pathText(*data));
    text += QStringLiteral("يجب أن يكون لبيانات المدرسة مجلد خاص بها لا يحوي غيرها: اجعل "
                           "data_folder رابطاً إلى مثل هذا المجلد");
    if (!pf::holdsDatabase(place.folder))
        text += QStringLiteral("، أو احذف الرابط لتُحفظ بيانات مدرسة جديدة في مجلد البرنامج نفسه");
    return text;
}

} // namespace

QString dataProblemMessage(const pf::DataProblem& problem)
{
    switch (problem.kind) {
    case pf::DataProblem::Busy:
        return workMessage(problem.holder);
    case pf::DataProblem::Unreachable:
        return QStringLiteral("مجلد بيانات المدرسة\n%1\nرابط إلى مجلد لا يمكن الوصول إليه:\n%2\n"
                              "صِل القرص الذي يقع عليه، أو أصلح الرابط")
                   .arg(pathText(problem.folder), pathText(problem.other))
            + kOpenAgain;
    case pf::DataProblem::NotAFolder:
        return QStringLiteral("%1\nليس مجلداً ولا رابطاً إلى مجلد، فلا يمكن أن تكون بيانات "
                              "المدرسة فيه. انقله جانباً (غيّر اسمه)")
                   .arg(pathText(problem.folder))
            + kOpenAgain;
    case pf::DataProblem::NoLocks:
        return QStringLiteral("يقع مجلد بيانات المدرسة\n%1\nعلى قرص لا يمكن قفل الملفات عليه، "
                              "فلا يمكن التأكد من أن برنامجاً واحداً فقط يعمل على البيانات. "
                              "احفظ مجلد البيانات على قرص في هذا الجهاز، أو اطلب ممن يتولى "
                              "الجهاز تركيب قرص الشبكة مع تفعيل قفل الملفات.")
            .arg(pathText(problem.folder));
    case pf::DataProblem::CannotLock:
        if (!problem.holder.account.empty())
            return QStringLiteral("بيانات المدرسة في المجلد\n%1\nتخص حساب المستخدم %2، ولا يستطيع "
                                  "هذا الحساب (%3) استعمالها. لمشاركة بيانات مدرسة واحدة بين "
                                  "حسابين يُعطى مجلد البيانات وكل ما فيه لمجموعة ينتمي إليها "
                                  "الحسابان، مع حق الكتابة للمجموعة (انظر «Sharing one school "
                                  "between accounts» في ملف README).")
                .arg(pathText(problem.folder),
                    common::isolated(QString::fromStdString(problem.holder.account)),
                    common::isolated(QString::fromStdString(pf::GuardHolder::thisAccount())));
        return QStringLiteral("تعذر إنشاء ملف القفل في مجلد بيانات المدرسة:\n%1\nتأكد من أن "
                              "المستخدم يملك حق الكتابة فيه.")
            .arg(pathText(problem.other.empty() ? problem.folder : problem.other));
    case pf::DataProblem::HoldsProgramFolder:
        return QStringLiteral("مجلد بيانات المدرسة\n%1\nيحوي مجلد البرنامج نفسه:\n%2\nيجب أن "
                              "يكون لبيانات المدرسة مجلد خاص بها لا يحوي غيرها.")
            .arg(pathText(problem.folder), pathText(problem.other));
    case pf::DataProblem::NeverData:
        if (const auto* refused = dynamic_cast<const pf::NeverDataProblem*>(&problem))
            return neverDataMessage(refused->place, refused->why) + kOpenAgain;
        break;
    case pf::DataProblem::RestoreCutOff:
        return QStringLiteral("انقطع إرجاع نسخة احتياطية بعد أن وضع بيانات المدرسة جانباً في\n%1\n"
                              "ثم أُنشئ مجلد البيانات من جديد وفيه ملفات، والنسخة المرجعة كاملة "
                              "تنتظر بجانبه. لم يُغيَّر شيء، ولن يُفتح البرنامج على مجلد جديد "
                              "فوق البيانات الموضوعة جانباً. اطلب ممن يتولى الجهاز تشغيل "
                              "أداة النسخ الاحتياطي أو bash scripts/run.sh وقراءة ما تقوله:\n%2")
            .arg(pathText(problem.other), common::isolated(QString::fromStdString(problem.what())));
    case pf::DataProblem::Gone:
        break;
    }
    return QStringLiteral("تعذر فتح بيانات المدرسة:\n%1")
        .arg(common::isolated(QString::fromStdString(problem.what())));
}

QString settledMessage(const pf::SchoolData& data)
{
    QStringList said;
    for (const pf::Settled& done : data.settled) {
        switch (done.kind) {
        case pf::Settled::RestoreFinished:
            said << QStringLiteral("اكتمل إرجاع نسخة احتياطية كان قد انقطع قبل تمامه: بيانات "
                                   "المدرسة الآن هي ما في النسخة الاحتياطية، وما كان فيها قبل "
                                   "ذلك محفوظ بجانبها في مجلد اسمه يبدأ بـ\n%1")
                        .arg(common::isolated(QString::fromStdString(
                            data.place.folder.filename().string() + ".before-restore-")));
            break;
        case pf::Settled::RestoredCopyDropped:
            said << QStringLiteral("انقطع إرجاع نسخة احتياطية قبل أن يغيّر شيئاً، فبقيت بيانات "
                                   "المدرسة كما كانت. أعد إرجاع النسخة إن كنت ما زلت تريدها.");
            break;
        case pf::Settled::MoveCutOff:
            if (!pf::holdsDatabase(data.place.folder))
                said << QStringLiteral("انقطع نقل بيانات المدرسة من مجلد البناء قبل تمامه، "
                                       "وبقيت البيانات كاملة هناك. شغّل الأمر bash "
                                       "scripts/run.sh من مجلد البرنامج المصدري ليُكمل النقل.");
            break;
        default:
            break;
        }
    }
    return said.join(QStringLiteral("\n\n"));
}

QString workAtMessage(const pf::GuardHolder& holder)
{
    return workMessage(holder);
}

std::optional<pf::SchoolData> guardSchoolData(const QString& programFolder)
{
    const pf::fs::path folder = QDir(programFolder).absolutePath().toStdString();
    try {
        pf::SchoolData data = pf::openSchoolData(folder,
            { { pf::Work::Program, folder }, false, false, false }, databaseKey().toStdString());
        if (const QString said = settledMessage(data); !said.isEmpty())
            ui::msg(said, ui::MsgStyle::Ok);
        return data;
    } catch (const pf::DataProblem& problem) {
        ui::msg(dataProblemMessage(problem), ui::MsgStyle::Ok);
    } catch (const pf::StepFailed& failure) {
        ui::msg(QStringLiteral("تعذر ترتيب ما تركته خطوة انقطعت في بيانات المدرسة:\n%1")
                    .arg(common::isolated(QString::fromStdString(failure.what()))),
            ui::MsgStyle::Ok);
    }
    return std::nullopt;
}

} // namespace app
