#include "gui/app/school_data_guard.h"

#include "core/app/config.h"
#include "core/common/barrier_words.h"
#include "core/common/bidi.h"
#include "core/program_folder/door/database_files.h"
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
        const QString account = common::isolated(QString::fromStdString(holder.account));
        if (holder.ofAnotherAccount())
            where = QStringLiteral("في حساب المستخدم %1 ").arg(account) + where;
        if (!where.endsWith(QLatin1Char('\n')))
            where += QLatin1Char('\n');
        // An account cannot use, nor close, the program another account runs.
        const QString ending = holder.ofAnotherAccount()
            ? QStringLiteral("اطلب من صاحب حساب المستخدم %1 أن يغلقه").arg(account)
            : QStringLiteral("استخدم البرنامج المفتوح، أو أغلقه");
        return QStringLiteral("البرنامج مفتوح الآن على بيانات المدرسة نفسها %1ولا يعمل على "
                              "بيانات المدرسة إلا برنامج واحد في كل مرة. %2")
                   .arg(where, ending)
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

// Shell commands, each on a line of its own, read left to right.
QString commandLines(const std::vector<std::string>& commands)
{
    QStringList lines;
    for (const std::string& command : commands)
        lines << common::isolatedPath(QString::fromStdString(command));
    return lines.join(QLatin1Char('\n'));
}

// A restore cut off with the school's data set aside: where it lies, and
// the commands that put back the copy the school chooses.
QString restoreCutOffMessage(const pf::DataProblem& problem)
{
    const pf::RestoreLeftovers& left = problem.restore;
    QString text = QStringLiteral("انقطع إرجاع نسخة احتياطية قبل تمامه، ");
    switch (left.dataFolder) {
    case pf::RestoreLeftovers::Missing:
        text += QStringLiteral("ومجلد بيانات المدرسة غير موجود:\n%1\n");
        break;
    case pf::RestoreLeftovers::WithoutDatabase:
        text += QStringLiteral("ولا توجد قاعدة بيانات في مجلد بيانات المدرسة:\n%1\n");
        break;
    case pf::RestoreLeftovers::WithDatabase:
        text += QStringLiteral("ثم أُنشئ مجلد بيانات المدرسة من جديد وفيه قاعدة بيانات أخرى:\n%1\n");
        break;
    case pf::RestoreLeftovers::NotTheBackup:
        text += QStringLiteral("ومجلد بيانات المدرسة لا يحوي ما وضعه الإرجاع فيه كاملاً:\n%1\n");
        break;
    }
    text = text.arg(pathText(problem.folder));
    if (left.dataFolder == pf::RestoreLeftovers::NotTheBackup)
        text += (left.difference == pf::RestoreLeftovers::FileMissing
                ? QStringLiteral("ينقصه الملف:\n%1\n")
                : left.difference == pf::RestoreLeftovers::FileChanged
                ? QStringLiteral("وتغيّر فيه الملف:\n%1\n")
                : QStringLiteral("وفيه ملف لم يضعه الإرجاع:\n%1\n"))
                    .arg(pathText(left.differsAt));
    text += QStringLiteral("لم يُغيَّر شيء، ولا تُنشأ مدرسة جديدة ما دامت بيانات المدرسة موضوعة "
                           "جانباً. وهي في:");
    for (const pf::RestoreLeftovers::Copy& copy : left.copies)
        text += (copy.isBackup
                ? QStringLiteral("\n- بيانات النسخة الاحتياطية كاملة، وهي ما كان الإرجاع يضعه "
                                 "مكان مجلد البيانات:\n%1")
                : QStringLiteral("\n- ما كان في مجلد البيانات قبل الإرجاع، أي بيانات المدرسة كما "
                                 "كانت:\n%1"))
                    .arg(pathText(copy.folder));
    text += QStringLiteral("\nاطلب ممن يتولى الجهاز تنفيذ أوامر ما تختاره منها") + kOpenAgain;
    for (const pf::RestoreLeftovers::Copy& copy : left.copies)
        text += (copy.isBackup ? QStringLiteral("\nلوضع بيانات النسخة الاحتياطية مكانه:\n%1")
                               : QStringLiteral("\nلإعادة ما كان للمدرسة:\n%1"))
                    .arg(commandLines(copy.commands));
    if (!left.dropBackupCommand.empty())
        text += QStringLiteral("\nوللإبقاء على ما في مجلد البيانات الآن تُحذف نسخة النسخة "
                               "الاحتياطية:\n%1")
                    .arg(commandLines({ left.dropBackupCommand }));
    if (!left.link.empty())
        text += QStringLiteral("\nلا تحذف الرابط ولا تغيّره:\n%1\nفهو الذي يدل على مكان بيانات "
                               "المدرسة، ولو حُذف لأُنشئت مدرسة جديدة فارغة في مجلد البرنامج. "
                               "والأوامر أعلاه تضع البيانات حيث يدل.")
                    .arg(pathText(left.link));
    return text;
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
        return itself ? QStringLiteral("فهو مجلد البرنامج نفسه.")
                      : QStringLiteral("فهو يحوي مجلد برنامج") + at;
    case pf::NeverData::HoldsSchoolData:
        return QStringLiteral("فهو يحوي مجلد بيانات مدرسة") + at;
    case pf::NeverData::TooFull:
        return QStringLiteral("ففيه أكثر من %1 ملف ومجلد، وهذا أكثر بكثير مما تحويه بيانات أي "
                              "مدرسة.")
            .arg(pf::NeverData::kMostEntries);
    case pf::NeverData::InBackup:
        return (itself ? QStringLiteral("فهو نسخة احتياطية")
                       : QStringLiteral("فهو داخل النسخة الاحتياطية:\n") + pathText(why.at))
            + QStringLiteral("\nوالنسخة الاحتياطية نسخة من بيانات مدرسة صنعتها أداة النسخ "
                             "الاحتياطي، ولا يعمل البرنامج فيها، وإلا لم تعد تلك النسخة.");
    case pf::NeverData::HoldsBackup:
        return QStringLiteral("فهو يحوي نسخة احتياطية، أي نسخة من بيانات مدرسة صنعتها أداة "
                              "النسخ الاحتياطي")
            + at;
    case pf::NeverData::HoldsUnreadable:
        return QStringLiteral("فهو يحوي مجلداً لا يستطيع هذا الحساب (%1) قراءته، فلا يُعرف أفيه "
                              "بيانات مدرسة أخرى أم لا")
                   .arg(common::isolated(QString::fromStdString(pf::GuardHolder::thisAccount())))
            + at;
    }
    return {};
}

// What the school is told to do about a refused place (the remedy decided
// with the rule), ending where the program is to be opened again.
QString remedyWords(
    const pf::NeverData& why, const pf::NeverData::Remedy& remedy, const pf::DataPlace& place)
{
    using Remedy = pf::NeverData::Remedy;
    const QString alone = QStringLiteral("لا يحوي مجلد البيانات إلا بيانات المدرسة");
    const QString ownFolder = QStringLiteral("مجلد لا يحوي إلا بيانات المدرسة");
    const QString openAgain = QStringLiteral("\nثم افتح البرنامج من جديد.");
    const QString restore = remedy.restore.empty()
        ? QString()
        : QStringLiteral("\nولتكون بيانات المدرسة ما في النسخة الاحتياطية أرجِعها بأداة النسخ "
                         "الاحتياطي في مجلد البرنامج هذا، فتنسخها إلى مجلد البيانات وتبقى النسخة "
                         "كما هي:\n")
            + commandLines({ remedy.restore });
    switch (remedy.step) {
    case Remedy::MoveOut:
        return alone + QStringLiteral(": انقل ما ليس منها إلى خارجه") + kOpenAgain;
    case Remedy::AskOwnerToMoveOut:
        return alone
            + (remedy.owner.empty()
                    ? QStringLiteral(": اطلب من مدير الجهاز أن ينقل ذلك المجلد إلى خارجه")
                    : QStringLiteral(": اطلب من صاحب ذلك المجلد، حساب المستخدم %1، أن ينقله إلى "
                                     "خارجه")
                          .arg(common::isolated(QString::fromStdString(remedy.owner))))
            + QStringLiteral(" (انظر «Sharing one school between accounts» في ملف README)")
            + kOpenAgain;
    case Remedy::MoveBackupOut:
        if (remedy.moved == place.folder)
            return QStringLiteral("انقل النسخة الاحتياطية من مجلد بيانات البرنامج، ثم أرجِعها "
                                  "بأداة النسخ الاحتياطي في مجلد البرنامج هذا، فتنسخها إلى مجلد "
                                  "بيانات خاص بالمدرسة وتبقى النسخة كما هي، بهذين الأمرين:\n")
                + commandLines(remedy.commands) + QLatin1Char('\n')
                + commandLines({ remedy.restore }) + openAgain;
        return alone
            + QStringLiteral("، ومكان النسخة الاحتياطية ذاكرة USB أو قرص آخر: انقلها إلى خارجه "
                             "بالأمر:\n")
            + commandLines(remedy.commands) + openAgain + restore;
    case Remedy::OwnProgramFolder: {
        const QString elsewhere
            = QStringLiteral("شغّل البرنامج من مجلد برنامج لك خارج %1 (الأمر "
                             "%2 يضعه في %3)")
                  .arg(why.kind == pf::NeverData::InBackup ? QStringLiteral("النسخة الاحتياطية")
                                                           : QStringLiteral("هذا المكان"),
                      common::isolatedPath(QStringLiteral("bash scripts/run.sh")),
                      common::isolatedPath(QStringLiteral("~/.local/share/vardelio")));
        if (why.kind != pf::NeverData::InBackup)
            return elsewhere + kOpenAgain;
        return elsewhere
            + QStringLiteral("، ثم أرجِع النسخة الاحتياطية بأداة النسخ الاحتياطي في ذلك المجلد "
                             "(%1)")
                  .arg(common::isolatedPath(
                      QString::fromLatin1(pf::kBackupTool) + QStringLiteral(" --restore")))
            + kOpenAgain;
    }
    case Remedy::LinkToSchoolData:
        return (why.kind == pf::NeverData::HoldsSchoolData
                       ? QStringLiteral("فإن كانت بيانات المدرسة في ذلك المجلد فاجعل data_folder "
                                        "رابطاً إليه بالأمر:\n")
                       : QStringLiteral("فإن كانت بيانات المدرسة هي بيانات ذلك البرنامج فاجعل "
                                        "data_folder رابطاً إلى مجلد بياناته:\n%1\nبالأمر:\n")
                             .arg(pathText(remedy.linkTo)))
            + commandLines(remedy.commands)
            + QStringLiteral("\nوإلا فاجعله رابطاً إلى %1").arg(ownFolder) + kOpenAgain;
    case Remedy::LinkElsewhere: {
        QString text = QStringLiteral("يجب أن يكون لبيانات المدرسة مجلد خاص بها لا يحوي غيرها: "
                                      "اجعل data_folder رابطاً إلى مثل هذا المجلد");
        if (remedy.commands.empty())
            return text + kOpenAgain + restore;
        return text
            + (why.kind == pf::NeverData::InBackup
                    ? QStringLiteral("، أو احذف الرابط (لا يُحذف غيره) لتُحفظ البيانات في مجلد "
                                     "البرنامج نفسه، بالأمر:\n")
                    : QStringLiteral("، أو احذف الرابط (لا يُحذف غيره) لتُحفظ بيانات مدرسة جديدة "
                                     "في مجلد البرنامج نفسه، بالأمر:\n"))
            + commandLines(remedy.commands) + openAgain + restore;
    }
    }
    return {};
}

// A place refused for the school's data: which folder, the one rule that
// applied, and the remedy decided with it.
QString neverDataMessage(const pf::DataPlace& place, const pf::NeverData& why)
{
    QString text = place.linked
        ? QStringLiteral("مجلد بيانات المدرسة\n%1\nرابط يؤدي إلى\n%2\nوهذا مكان لا تُحفظ فيه "
                         "بيانات المدرسة، ")
              .arg(pathText(place.named), pathText(place.folder))
        : QStringLiteral("مجلد بيانات المدرسة\n%1\nمكان لا تُحفظ فيه بيانات المدرسة، ")
              .arg(pathText(place.folder));
    return text + neverDataRule(why, place.folder) + QLatin1Char('\n')
        + remedyWords(why, why.remedy(place), place);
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
    case pf::DataProblem::Missing: {
        QString text = QStringLiteral("مجلد بيانات المدرسة\n%1\nرابط إلى مجلد ليس موجوداً في\n%2\n"
                                      "صِل القرص الذي يقع عليه إن لم يكن موصولاً، فإن كان "
                                      "موصولاً فقد نُقل المجلد أو غُيّر اسمه أو حُذف.")
                           .arg(pathText(problem.folder), pathText(problem.other.parent_path()));
        if (!problem.unrecordedCopies.empty()) {
            text += QStringLiteral("\nوبجانبه نسخ وضعتها عمليات استعادة سابقة جانباً، ولا يوجد سجل "
                                   "استعادة يذكر أن إحداها تحمل آخر بيانات المدرسة:");
            for (const pf::fs::path& copy : problem.unrecordedCopies)
                text += QLatin1Char('\n') + pathText(copy);
            text += QStringLiteral("\nإن لم تُنقل بيانات المدرسة إلى مكان آخر فأحدث هذه النسخ "
                                   "فيها ما كان للمدرسة قبل استعادة: افحصها قبل وضعها في مكانها.");
        }
        return text
            + QStringLiteral("\nأعد بيانات المدرسة إلى\n%1\nأو أصلح الرابط")
                  .arg(pathText(problem.other))
            + kOpenAgain;
    }
    case pf::DataProblem::MayNotEnter:
        if (problem.barrier)
            return QStringLiteral("لا يستطيع هذا الحساب (%1) الوصول إلى بيانات المدرسة:\n%2\n")
                       .arg(
                           common::isolated(QString::fromStdString(pf::GuardHolder::thisAccount())),
                           pathText(problem.folder))
                + common::barrierInWords(*problem.barrier) + kOpenAgain;
        return QStringLiteral("لا يستطيع هذا الحساب (%1) الوصول إلى بيانات المدرسة:\n%2")
                   .arg(common::isolated(QString::fromStdString(pf::GuardHolder::thisAccount())),
                       pathText(problem.folder))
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
        // The program saves nothing but by writing in the data folder: it does
        // not open a school it could only read.
        if (problem.barrier)
            return QStringLiteral("لا يستطيع هذا الحساب (%1) الكتابة في مجلد بيانات المدرسة:\n%2\n"
                                  "ولا يفتح البرنامج بيانات المدرسة إلا إذا استطاع أن يحفظ فيها، ")
                       .arg(
                           common::isolated(QString::fromStdString(pf::GuardHolder::thisAccount())),
                           pathText(problem.folder))
                + common::barrierInWords(*problem.barrier) + kOpenAgain;
        return QStringLiteral("تعذر إنشاء ملف القفل في مجلد بيانات المدرسة:\n%1\nتأكد من أن "
                              "المستخدم يملك حق الكتابة فيه.")
            .arg(pathText(problem.other.empty() ? problem.folder : problem.other));
    case pf::DataProblem::NeverData:
        if (const auto* refused = dynamic_cast<const pf::NeverDataProblem*>(&problem))
            return neverDataMessage(refused->place, refused->why);
        break;
    case pf::DataProblem::RestoreCutOff:
        return restoreCutOffMessage(problem);
    case pf::DataProblem::Gone:
        return QStringLiteral("لم يعد مجلد بيانات المدرسة موجوداً حين فتحه البرنامج:\n%1\nفقد "
                              "نقله أو حذفه برنامج آخر في اللحظة نفسها")
                   .arg(pathText(problem.folder))
            + kOpenAgain;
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
                        .arg(pathText(
                            data.place.folder.filename().string() + pf::kBeforeRestoreMark));
            break;
        case pf::Settled::RestoredCopyDropped:
            said << QStringLiteral("انقطع إرجاع نسخة احتياطية قبل أن يغيّر شيئاً، فبقيت بيانات "
                                   "المدرسة كما كانت. أعد إرجاع النسخة إن كنت ما زلت تريدها.");
            break;
        case pf::Settled::MoveCutOff:
            if (!pf::holdsDatabase(data.place.folder))
                said << QStringLiteral("انقطع نقل بيانات المدرسة من مجلد البناء قبل تمامه، "
                                       "وبقيت البيانات كاملة هناك. شغّل الأمر %1 من مجلد "
                                       "البرنامج المصدري ليُكمل النقل.")
                            .arg(common::isolatedPath(QStringLiteral("bash scripts/run.sh")));
            break;
        default:
            break;
        }
    }
    return said.join(QStringLiteral("\n\n"));
}

QString renameLossMessage(const pf::LosesRenamedFolders& refused)
{
    // The program renames the school's data only to finish a restore that
    // was cut off, putting the backup's copy in place.
    return QStringLiteral("لم يُغيَّر شيء: بيانات المدرسة على قرص يُضيع برنامجُ تشغيله ما في "
                          "المجلد حين يغيّر اسمه:\n%1\nوإكمال إرجاع النسخة الاحتياطية الذي انقطع "
                          "قبل تمامه يغيّر اسم مجلد هناك، فكان سيُضيع بيانات المدرسة، وهي باقية "
                          "كما هي. افصل القرص ثم صِله من جديد ودع سطح المكتب يفتحه ببرنامج "
                          "التشغيل الذي في النظام، ثم افتح البرنامج من جديد ليُكمل الإرجاع.")
        .arg(pathText(refused.at));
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
            { .self = { pf::Work::Program, folder }, .waitForTools = false },
            databaseKey().toStdString());
        if (const QString said = settledMessage(data); !said.isEmpty())
            ui::msg(said, ui::MsgStyle::Ok);
        return data;
    } catch (const pf::DataProblem& problem) {
        ui::msg(dataProblemMessage(problem), ui::MsgStyle::Ok);
    } catch (const pf::LosesRenamedFolders& refused) {
        ui::msg(renameLossMessage(refused), ui::MsgStyle::Ok);
    } catch (const pf::StepFailed& failure) {
        ui::msg(QStringLiteral("تعذر ترتيب ما تركته خطوة انقطعت في بيانات المدرسة:\n%1")
                    .arg(common::isolated(QString::fromStdString(failure.what()))),
            ui::MsgStyle::Ok);
    }
    return std::nullopt;
}

} // namespace app
