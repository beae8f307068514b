/*
 * Opens the school's data for the running program and turns every way that can fail into one
 * message for the user. guardSchoolData makes the program folder absolute and asks the
 * program_folder layer to open and guard the data as Program work. It either returns the opened
 * data or shows a single message and returns nothing. Each exception type caught there has its own
 * message builder. dataProblemMessage dispatches on the problem's kind, either to helpers here or
 * to neverDataMessage and restoreCutOffMessage, which share pathText and commandLines with this
 * file. settledMessage reports what settling an interrupted step did, and that report is shown
 * before the data is handed back.
 */
#include "gui/app/school_data_guard.h"

#include "gui/app/school_data_words.h"

#include "core/app/config.h"
#include "core/common/barrier_words.h"
#include "core/common/bidi.h"
#include "core/program_folder/door/database_files.h"
#include "gui/ui/message.h"

#include <QDir>

namespace app {

namespace pf = program_folder;

namespace {

// Shared ending for most messages here. It begins with a comma, so the text it is appended to must
// stop mid-sentence with no full stop of its own.
const QString kOpenAgain = QStringLiteral("، ثم افتح البرنامج من جديد.");

// What a program or tool that holds the data's guard is doing, told to the
// user who has to wait for it.
QString workMessage(const pf::GuardHolder& holder)
{
    // When the lock file did not name its holder, holder.work cannot be relied on, so a generic
    // wait message is returned before the switch reads it.
    if (!holder.known)
        return QStringLiteral("يعمل برنامج آخر أو إحدى أدوات البرنامج الآن على بيانات المدرسة. "
                              "انتظر حتى ينتهي")
            + kOpenAgain;
    switch (holder.work) {
    case pf::Work::Program: {
        // The place phrase is built outward. The folder comes first, then a host prefix if the
        // holder runs on another computer, then an account prefix if it runs under another
        // account. The final text therefore reads account, host, folder.
        QString where = holder.programFolder.empty()
            ? QStringLiteral("من مجلد آخر")
            : QStringLiteral("من مجلد البرنامج:\n%1\n")
                  .arg(common::isolatedPath(QString::fromStdString(holder.programFolder)));
        // thisComputer() is compared with the host recorded in the lock file, so a holder on the
        // same machine adds no host part.
        if (holder.host != pf::GuardHolder::thisComputer())
            where = QStringLiteral("على جهاز آخر (%1) ")
                        .arg(common::isolated(QString::fromStdString(holder.host)))
                + where;
        const QString account = common::isolated(QString::fromStdString(holder.account));
        if (holder.ofAnotherAccount())
            where = QStringLiteral("في حساب المستخدم %1 ").arg(account) + where;
        // The unnamed-folder phrase has no line break, while the named-folder form already ends
        // with one. The check adds the break only when it is missing, so `where` always ends its
        // line exactly once before the next sentence.
        if (!where.endsWith(QLatin1Char('\n')))
            where += QLatin1Char('\n');
        // An account cannot use, nor close, the program another account runs.
        const QString ending = holder.ofAnotherAccount()
            ? QStringLiteral("اطلب من صاحب حساب المستخدم %1 أن يغلقه").arg(account)
            : QStringLiteral("استخدم البرنامج المفتوح، أو أغلقه");
        // `where` and `ending` go into one multi-argument arg call. A path containing "%2" is
        // therefore not substituted again, as it could be with chained calls.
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
    // Reached only for a Work value outside the listed cases; the caller then gets an empty
    // string.
    return {};
}

// The data folder, a link to a folder that is not there or cannot be
// reached.
QString unreachableMessage(const pf::DataProblem& problem)
{
    // Unreachable names the link target itself (problem.other). The missing case names the
    // target's parent, where the folder was expected. For example, a target of /media/usb/school
    // is shown as /media/usb.
    if (problem.kind == pf::DataProblem::Unreachable)
        return QStringLiteral("مجلد بيانات المدرسة\n%1\nرابط إلى مجلد لا يمكن الوصول إليه:\n%2\n"
                              "صِل القرص الذي يقع عليه، أو أصلح الرابط")
                   .arg(pathText(problem.folder), pathText(problem.other))
            + kOpenAgain;
    QString text = QStringLiteral("مجلد بيانات المدرسة\n%1\nرابط إلى مجلد ليس موجوداً في\n%2\n"
                                  "صِل القرص الذي يقع عليه إن لم يكن موصولاً، فإن كان "
                                  "موصولاً فقد نُقل المجلد أو غُيّر اسمه أو حُذف.")
                       .arg(pathText(problem.folder), pathText(problem.other.parent_path()));
    // Folders that earlier restores set aside, with no restore record saying which holds the
    // latest data. Each is listed on its own line, followed by a warning to inspect the newest
    // before putting it in place.
    if (!problem.unrecordedCopies.empty()) {
        text += QStringLiteral("\nوبجانبه نسخ وضعتها عمليات استعادة سابقة جانباً، ولا يوجد سجل "
                               "استعادة يذكر أن إحداها تحمل آخر بيانات المدرسة:");
        for (const pf::fs::path& copy : problem.unrecordedCopies)
            text += QLatin1Char('\n') + pathText(copy);
        text += QStringLiteral("\nإن لم تُنقل بيانات المدرسة إلى مكان آخر فأحدث هذه النسخ "
                               "فيها ما كان للمدرسة قبل استعادة: افحصها قبل وضعها في مكانها.");
    }
    // The Missing text ends by naming the full link target as the place to return the data to.
    return text
        + QStringLiteral("\nأعد بيانات المدرسة إلى\n%1\nأو أصلح الرابط")
              .arg(pathText(problem.other))
        + kOpenAgain;
}

// This account kept from the data, or from writing in its folder.
QString rightsMessage(const pf::DataProblem& problem)
{
    // The account of the running process is named in every rights message, including the lock-file
    // case.
    const QString account
        = common::isolated(QString::fromStdString(pf::GuardHolder::thisAccount()));
    // CannotLock is the write case and MayNotEnter the read case. With no barrier description for
    // a write failure, the message names the lock's location: problem.other when it is set,
    // otherwise the data folder.
    const bool write = problem.kind == pf::DataProblem::CannotLock;
    if (!problem.barrier && write)
        return QStringLiteral("تعذر إنشاء ملف القفل في مجلد بيانات المدرسة:\n%1\nتأكد من أن "
                              "المستخدم يملك حق الكتابة فيه.")
            .arg(pathText(problem.other.empty() ? problem.folder : problem.other));
    // The program saves nothing but by writing in the data folder: it does
    // not open a school it could only read.
    const QString head = write
        ? QStringLiteral("لا يستطيع هذا الحساب (%1) الكتابة في مجلد بيانات المدرسة:\n%2\n"
                         "ولا يفتح البرنامج بيانات المدرسة إلا إذا استطاع أن يحفظ فيها، ")
        : QStringLiteral("لا يستطيع هذا الحساب (%1) الوصول إلى بيانات المدرسة:\n%2");
    const QString text = head.arg(account, pathText(problem.folder));
    // Without a barrier the head stands alone. The write head ends in an open clause with a comma,
    // so barrierInWords continues that sentence directly. The read head ends with a path, so a
    // line break is inserted first.
    if (!problem.barrier)
        return text + kOpenAgain;
    return text + (write ? QString() : QStringLiteral("\n"))
        + common::barrierInWords(*problem.barrier) + kOpenAgain;
}

// An earlier version's data waiting in its build to be moved in.
QString waitsInBuildMessage(const pf::DataProblem& problem)
{
    // The message ends with its own reopen line after the commands rather than kOpenAgain. This
    // keeps the last command on a line without trailing punctuation.
    return QStringLiteral("بيانات المدرسة من إصدار سابق للبرنامج ما زالت في مجلد البناء:\n%1\n"
                          "تنتظر نقلها إلى مجلد بيانات المدرسة:\n%2\nولم يُغيَّر شيء، ولا يعمل "
                          "البرنامج على بيانات المدرسة حتى تُنقل. ينقلها التحديث كاملة، والأمر %3 "
                          "في مجلد مصدر البرنامج يشغّله، أو اطلب ممن يتولى الجهاز تنفيذ هذا الأمر:"
                          "\n%4\nثم افتح البرنامج من جديد.")
        .arg(pathText(problem.other), pathText(problem.folder),
            common::isolatedPath(QStringLiteral("bash scripts/run.sh")),
            commandLines(problem.commands));
}

// The data folder's place, not a folder, or on a disk that cannot lock.
QString placeMessage(const pf::DataProblem& problem)
{
    // Only NotAFolder and NoLocks are tested. Every other kind gets the vanished-folder text,
    // which is why the dispatcher sends only Gone here besides those two.
    if (problem.kind == pf::DataProblem::NotAFolder)
        return QStringLiteral("%1\nليس مجلداً ولا رابطاً إلى مجلد، فلا يمكن أن تكون بيانات "
                              "المدرسة فيه. انقله جانباً (غيّر اسمه)")
                   .arg(pathText(problem.folder))
            + kOpenAgain;
    // This text has no reopen ending; the advice is to move the data folder or to have the disk
    // mounted with file locking.
    if (problem.kind == pf::DataProblem::NoLocks)
        return QStringLiteral("يقع مجلد بيانات المدرسة\n%1\nعلى قرص لا يمكن قفل الملفات عليه، "
                              "فلا يمكن التأكد من أن برنامجاً واحداً فقط يعمل على البيانات. "
                              "احفظ مجلد البيانات على قرص في هذا الجهاز، أو اطلب ممن يتولى "
                              "الجهاز تركيب قرص الشبكة مع تفعيل قفل الملفات.")
            .arg(pathText(problem.folder));
    return QStringLiteral("لم يعد مجلد بيانات المدرسة موجوداً حين فتحه البرنامج:\n%1\nفقد "
                          "نقله أو حذفه برنامج آخر في اللحظة نفسها")
               .arg(pathText(problem.folder))
        + kOpenAgain;
}

} // namespace

// Every listed kind returns a builder's text. A NeverData problem that is not a NeverDataProblem,
// or a kind outside the switch, falls to the generic message quoting problem.what().
QString dataProblemMessage(const pf::DataProblem& problem)
{
    switch (problem.kind) {
    case pf::DataProblem::Busy:
        return workMessage(problem.holder);
    case pf::DataProblem::Unreachable:
    case pf::DataProblem::Missing:
        return unreachableMessage(problem);
    case pf::DataProblem::MayNotEnter:
    case pf::DataProblem::CannotLock:
        return rightsMessage(problem);
    case pf::DataProblem::NotAFolder:
    case pf::DataProblem::NoLocks:
    case pf::DataProblem::Gone:
        return placeMessage(problem);
    case pf::DataProblem::NeverData:
        // The place and rule for NeverData live only on the NeverDataProblem subclass, so the
        // thrown object's real type is checked. If the cast fails, the break leads to the generic
        // message.
        if (const auto* refused = dynamic_cast<const pf::NeverDataProblem*>(&problem))
            return neverDataMessage(refused->place, refused->why);
        break;
    case pf::DataProblem::RestoreCutOff:
        return restoreCutOffMessage(problem);
    case pf::DataProblem::WaitsInBuild:
        return waitsInBuildMessage(problem);
    }
    return QStringLiteral("تعذر فتح بيانات المدرسة:\n%1")
        .arg(common::isolated(QString::fromStdString(problem.what())));
}

// Collects one paragraph for each settled item the user must know of and joins them with blank
// lines. It returns an empty string when there are none, and the caller then shows nothing.
QString settledMessage(const pf::SchoolData& data)
{
    QStringList said;
    for (const pf::Settled& done : data.settled) {
        switch (done.kind) {
        // The set-aside folder is named by the data folder's own name followed by
        // kBeforeRestoreMark. The message gives that as the prefix the user should look for beside
        // the data.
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
            // A cut-off move is reported only while the data folder still holds no database. Once
            // holdsDatabase finds one there, the move needs nothing from the user and nothing is
            // said.
            if (!pf::holdsDatabase(data.place.folder))
                said << QStringLiteral("انقطع نقل بيانات المدرسة من مجلد البناء قبل تمامه، "
                                       "وبقيت البيانات كاملة هناك. شغّل الأمر %1 من مجلد "
                                       "البرنامج المصدري ليُكمل النقل.")
                            .arg(common::isolatedPath(QStringLiteral("bash scripts/run.sh")));
            break;
        // Other settled kinds are handled without telling the user.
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
    // The folder is resolved against the current directory, so the self record and the opening
    // both use one absolute path.
    const pf::fs::path folder = QDir(programFolder).absolutePath().toStdString();
    try {
        // Because waitForTools is false, a running tool is reported as Busy instead of being
        // waited for. Per the header, the guard stays held for as long as the returned SchoolData
        // lives.
        pf::SchoolData data = pf::openSchoolData(folder,
            { .self = { pf::Work::Program, folder }, .waitForTools = false },
            databaseKey().toStdString());
        // The settlement report is shown before the caller receives the data.
        if (const QString said = settledMessage(data); !said.isEmpty())
            ui::msg(said, ui::MsgStyle::Ok);
        return data;
    } catch (const pf::DataProblem& problem) {
        // Exceptions other than these three types are not caught here and leave this function.
        ui::msg(dataProblemMessage(problem), ui::MsgStyle::Ok);
    } catch (const pf::LosesRenamedFolders& refused) {
        ui::msg(renameLossMessage(refused), ui::MsgStyle::Ok);
    } catch (const pf::StepFailed& failure) {
        // StepFailed has no builder of its own; its what() text is quoted after a fixed opening.
        ui::msg(QStringLiteral("تعذر ترتيب ما تركته خطوة انقطعت في بيانات المدرسة:\n%1")
                    .arg(common::isolated(QString::fromStdString(failure.what()))),
            ui::MsgStyle::Ok);
    }
    // Reached only after one of the three messages has been shown.
    return std::nullopt;
}

} // namespace app
