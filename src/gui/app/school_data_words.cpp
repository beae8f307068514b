/*
 * Turns the program_folder layer's refusals into advice the school can act on. neverDataMessage
 * explains why a place may never hold the school's data and what to do about it.
 * restoreCutOffMessage explains what an interrupted restore left behind and the commands for each
 * choice. Both compose text from small builders: a rule phrase from neverDataRule, split into
 * plainRule and insideRule, then a remedy from remedyWords, which chooses backup, program-folder
 * or link advice by the remedy's step. Paths and commands are wrapped by common::isolatedPath,
 * mostly through pathText and commandLines, and most texts end with one of two shared reopen
 * endings.
 */
#include "gui/app/school_data_words.h"

#include "core/common/bidi.h"

namespace app {

namespace pf = program_folder;

// Converts through path.string(), the native narrow form, then isolates it. Both message files
// format every filesystem path through this.
QString pathText(const pf::fs::path& path)
{
    return common::isolatedPath(QString::fromStdString(path.string()));
}

// Produces one isolated command per line, joined by single newlines with none after the last. For
// example, {"a", "b"} gives "a\nb", and an empty list gives an empty string.
QString commandLines(const std::vector<std::string>& commands)
{
    QStringList lines;
    for (const std::string& command : commands)
        lines << common::isolatedPath(QString::fromStdString(command));
    return lines.join(QLatin1Char('\n'));
}

namespace {

// Opening the program again ends the advice: after words, and on a line of
// its own after a command.
const QString kThenOpenAgain = QStringLiteral("، ثم افتح البرنامج من جديد.");
// The ending used after commands starts on a new line, so nothing is appended to a command's last
// line.
const QString kOpenAgainBelow = QStringLiteral("\nثم افتح البرنامج من جديد.");
// Several remedies open with this rule that the data folder holds only the school's data, then
// continue after it with a colon or comma.
const QString kAlone = QStringLiteral("لا يحوي مجلد البيانات إلا بيانات المدرسة");

// The program folder's data_folder, as the school sees it named.
QString dataFolderName()
{
    // Converted from Latin-1 so the folder is named exactly as kDataFolderName spells it.
    return QString::fromLatin1(pf::kDataFolderName);
}

// The rules that name a folder and nothing more, each in the user's words.
QString plainRule(pf::NeverData::Kind kind)
{
    using pf::NeverData;
    // Covers the kinds whose message needs only a folder name. Any other kind returns an empty
    // phrase; neverDataRule handles those kinds before reaching this default.
    switch (kind) {
    case NeverData::SystemFolder:
        return QStringLiteral("فهو مجلد من مجلدات النظام");
    case NeverData::InSystemFolder:
        return QStringLiteral("فهو داخل مجلد من مجلدات النظام");
    case NeverData::HomeFolder:
        return QStringLiteral("فهو مجلد المنزل لأحد مستخدمي الجهاز");
    case NeverData::HoldsHomeFolder:
        return QStringLiteral("فهو يحوي مجلد المنزل لأحد مستخدمي الجهاز");
    case NeverData::HoldsCheckout:
        return QStringLiteral("فهو يحوي مجلد مصدر البرنامج");
    case NeverData::HoldsBuild:
        return QStringLiteral("فهو يحوي مجلد بناء للبرنامج");
    case NeverData::ProgramFiles:
        return QStringLiteral("فهو مجلد برنامج، فيه ملف من ملفات البرنامج");
    case NeverData::HoldsSchoolData:
        return QStringLiteral("فهو يحوي مجلد بيانات مدرسة");
    case NeverData::HoldsBackup:
        return QStringLiteral("فهو يحوي نسخة احتياطية، أي نسخة من بيانات مدرسة صنعتها أداة "
                              "النسخ الاحتياطي");
    default:
        return {};
    }
}

// A folder the data lies in, and what deleting it would do.
QString insideRule(const pf::NeverData& why, bool itself)
{
    using pf::NeverData;
    // `itself` chooses between calling the data folder the container itself or saying it lies
    // inside why.at, which is then printed on its own line. The warning about what deleting the
    // container does follows in both forms.
    switch (why.kind) {
    case NeverData::InCheckout:
        return (itself ? QStringLiteral("فهو مجلد مصدر البرنامج")
                       : QStringLiteral("فهو داخل مجلد مصدر البرنامج:\n") + pathText(why.at))
            + QStringLiteral("\nوحذف مجلد المصدر أو تنظيفه يحذف بيانات المدرسة معه.");
    case NeverData::InBuild:
        return (itself ? QStringLiteral("فهو مجلد بناء للبرنامج")
                       : QStringLiteral("فهو داخل مجلد بناء للبرنامج:\n") + pathText(why.at))
            + QStringLiteral("\nوحذف مجلد البناء يحذف بيانات المدرسة معه.");
    default:
        // This default covers InBackup, the only other kind neverDataRule sends here.
        return (itself ? QStringLiteral("فهو نسخة احتياطية")
                       : QStringLiteral("فهو داخل النسخة الاحتياطية:\n") + pathText(why.at))
            + QStringLiteral("\nوالنسخة الاحتياطية نسخة من بيانات مدرسة صنعتها أداة النسخ "
                             "الاحتياطي، ولا يعمل البرنامج فيها، وإلا لم تعد تلك النسخة.");
    }
}

// The rule that refused a place for the school's data, in the user's words;
// `at`, the folder the rule names, on a line of its own unless it is the data
// folder itself, named already.
QString neverDataRule(const pf::NeverData& why, const pf::fs::path& folder)
{
    using pf::NeverData;
    // This is a lexical path comparison, so two spellings of one folder count as different and
    // `at` then prints why.at on its own line.
    const bool itself = why.at == folder;
    // A path ends its line without a stop, which would read as part of it.
    const QString at = itself ? QStringLiteral(".") : QStringLiteral(":\n") + pathText(why.at);
    // The three "inside" kinds get their own wording and a deletion warning. TooFull ignores `at`,
    // and the remaining kinds append `at` to their phrase.
    switch (why.kind) {
    case NeverData::InCheckout:
    case NeverData::InBuild:
    case NeverData::InBackup:
        return insideRule(why, itself);
    // When the data folder is the program folder itself, the sentence carries its own stop.
    // Otherwise the held program folder is named through `at`.
    case NeverData::HoldsProgramFolder:
        return itself ? QStringLiteral("فهو مجلد البرنامج نفسه.")
                      : QStringLiteral("فهو يحوي مجلد برنامج") + at;
    // Only the limit kMostEntries is stated; no folder is named, since the rule concerns the data
    // folder's own contents.
    case NeverData::TooFull:
        return QStringLiteral("ففيه أكثر من %1 ملف ومجلد، وهذا أكثر بكثير مما تحويه بيانات أي "
                              "مدرسة.")
            .arg(NeverData::kMostEntries);
    // Names this process's account, because the unreadable folder is unreadable to it, and then
    // names that folder through `at`.
    case NeverData::HoldsUnreadable:
        return QStringLiteral("فهو يحوي مجلداً لا يستطيع هذا الحساب (%1) قراءته، فلا يُعرف أفيه "
                              "بيانات مدرسة أخرى أم لا")
                   .arg(common::isolated(QString::fromStdString(pf::GuardHolder::thisAccount())))
            + at;
    default:
        return plainRule(why.kind) + at;
    }
}

// What the school is told when the program folder has no backup tool yet.
QString refreshFirstWords()
{
    // This is used whenever the remedy says refreshFirst, in place of any commands. The commands
    // would need a backup tool that the program folder does not have yet.
    return QStringLiteral("لم تُوضع أداة النسخ الاحتياطي في مجلد البرنامج هذا بعد: شغّل التحديث "
                          "أولاً بالأمر %1 في مجلد مصدر البرنامج، فهو يضع فيه ملفات البرنامج "
                          "ومنها أداة النسخ الاحتياطي، ولا يمس بيانات المدرسة، ثم يذكر ما "
                          "يُنفَّذ بعده.")
        .arg(common::isolatedPath(QStringLiteral("bash scripts/run.sh")));
}

// Backups moved out of the data folder, and the one put back.
QString backupsOutWords(const pf::NeverData::Remedy& remedy, const pf::DataPlace& place)
{
    // refreshFirst takes precedence over every other field of the remedy.
    if (remedy.refreshFirst)
        return refreshFirstWords();
    // When the backup is the data folder itself, it must first be moved out and then restored into
    // a folder of the school's own. The result is two command groups: remedy.commands, then
    // remedy.restore.
    if (remedy.moved == place.folder)
        return QStringLiteral("انقل النسخة الاحتياطية من مجلد بيانات البرنامج، ثم أرجِعها بأداة "
                              "النسخ الاحتياطي في مجلد البرنامج هذا، فتنسخها إلى مجلد بيانات خاص "
                              "بالمدرسة وتبقى النسخة كما هي، بهذين الأمرين:\n")
            + commandLines(remedy.commands) + QLatin1Char('\n') + commandLines({ remedy.restore })
            + kOpenAgainBelow;
    // With more than one backup the wording turns plural. It names remedy.moved as the backup
    // copied out last, the one to restore so the school's data is what it holds.
    const bool several = remedy.backups.size() > 1;
    return kAlone
        + (several ? QStringLiteral("، ومكان النسخ الاحتياطية ذاكرة USB أو قرص آخر: انقلها كلها "
                                    "إلى خارجه بالأوامر:\n")
                   : QStringLiteral("، ومكان النسخة الاحتياطية ذاكرة USB أو قرص آخر: انقلها إلى "
                                    "خارجه بالأمر:\n"))
        + commandLines(remedy.commands) + kOpenAgainBelow
        + (several ? QStringLiteral("\nولتكون بيانات المدرسة ما في النسخة الاحتياطية التي نُسخت "
                                    "إليه أخيراً:\n%1\nأرجِعها")
                         .arg(pathText(remedy.moved))
                   : QStringLiteral("\nولتكون بيانات المدرسة ما في النسخة الاحتياطية أرجِعها"))
        + QStringLiteral(" بأداة النسخ الاحتياطي في مجلد البرنامج هذا، فتنسخها إلى مجلد البيانات "
                         "وتبقى النسخة كما هي:\n")
        + commandLines({ remedy.restore });
}

// A program folder that lies where the school's data cannot.
QString ownProgramFolderWords(const pf::NeverData& why)
{
    // For InBackup the advice goes on to restore the backup with the backup tool and its restore
    // option in the new program folder. Otherwise it ends after running from another folder,
    // naming kDefaultProgramFolder as where run.sh puts one.
    const bool inBackup = why.kind == pf::NeverData::InBackup;
    const QString elsewhere
        = QStringLiteral("شغّل البرنامج من مجلد برنامج لك خارج %1 (الأمر %2 يضعه في %3)")
              .arg(inBackup ? QStringLiteral("النسخة الاحتياطية") : QStringLiteral("هذا المكان"),
                  common::isolatedPath(QStringLiteral("bash scripts/run.sh")),
                  common::isolatedPath(QString::fromLatin1(pf::kDefaultProgramFolder)));
    if (!inBackup)
        return elsewhere + kThenOpenAgain;
    return elsewhere
        + QStringLiteral("، ثم أرجِع النسخة الاحتياطية بأداة النسخ الاحتياطي في ذلك المجلد (%1)")
              .arg(common::isolatedPath(QString::fromLatin1(pf::kBackupTool) + QLatin1Char(' ')
                  + QString::fromLatin1(pf::kRestoreOption)))
        + kThenOpenAgain;
}

// The data_folder link made to lead to a school's data folder, or elsewhere.
QString linkWords(const pf::NeverData& why, const pf::NeverData::Remedy& remedy)
{
    const QString ownFolder = QStringLiteral("مجلد لا يحوي إلا بيانات المدرسة");
    // LinkToSchoolData has two forms. If the held folder is school data, data_folder is linked
    // straight to it; otherwise it is linked to the other program's data folder at remedy.linkTo.
    // Either way, the alternative of linking to a folder of its own follows.
    if (remedy.step == pf::NeverData::Remedy::LinkToSchoolData)
        return (why.kind == pf::NeverData::HoldsSchoolData
                       ? QStringLiteral("فإن كانت بيانات المدرسة في ذلك المجلد فاجعل %1 رابطاً "
                                        "إليه بالأمر:\n")
                             .arg(dataFolderName())
                       : QStringLiteral("فإن كانت بيانات المدرسة هي بيانات ذلك البرنامج فاجعل %1 "
                                        "رابطاً إلى مجلد بياناته:\n%2\nبالأمر:\n")
                             .arg(dataFolderName(), pathText(remedy.linkTo)))
            + commandLines(remedy.commands)
            + QStringLiteral("\nوإلا فاجعله رابطاً إلى %1").arg(ownFolder) + kThenOpenAgain;
    // The other steps share this demand, then branch in order: refresh first, nothing more to run,
    // or delete the link with remedy.commands, optionally followed by a restore.
    const QString text = QStringLiteral("يجب أن يكون لبيانات المدرسة مجلد خاص بها لا يحوي غيرها: "
                                        "اجعل %1 رابطاً إلى مثل هذا المجلد")
                             .arg(dataFolderName());
    if (remedy.refreshFirst)
        return text + QStringLiteral(". ") + refreshFirstWords();
    if (remedy.commands.empty())
        return text + kThenOpenAgain;
    return text
        + (why.kind == pf::NeverData::InBackup
                ? QStringLiteral("، أو احذف الرابط (لا يُحذف غيره) لتُحفظ البيانات في مجلد "
                                 "البرنامج نفسه، بالأمر:\n")
                : QStringLiteral("، أو احذف الرابط (لا يُحذف غيره) لتُحفظ بيانات مدرسة جديدة في "
                                 "مجلد البرنامج نفسه، بالأمر:\n"))
        + commandLines(remedy.commands) + kOpenAgainBelow
        + (remedy.restore.empty()
                ? QString()
                : QStringLiteral("\nولتكون بيانات المدرسة ما في النسخة الاحتياطية أرجِعها بأداة "
                                 "النسخ الاحتياطي في مجلد البرنامج هذا، فتنسخها إلى مجلد "
                                 "البيانات وتبقى النسخة كما هي:\n")
                    + commandLines({ remedy.restore }));
}

// What the school is told to do about a refused place (the remedy decided
// with the rule), ending where the program is to be opened again.
QString remedyWords(
    const pf::NeverData& why, const pf::NeverData::Remedy& remedy, const pf::DataPlace& place)
{
    using Remedy = pf::NeverData::Remedy;
    // Each step returns text that already ends with the reopen advice. MoveOut and
    // AskOwnerToMoveOut are composed here, and the rest go to their builders.
    switch (remedy.step) {
    case Remedy::MoveOut:
        return kAlone + QStringLiteral(": انقل ما ليس منها إلى خارجه") + kThenOpenAgain;
    case Remedy::AskOwnerToMoveOut:
        // An empty owner means the folder's owner is unknown, so the machine's administrator is
        // asked instead of a named account.
        return kAlone
            + (remedy.owner.empty()
                    ? QStringLiteral(": اطلب من مدير الجهاز أن ينقل ذلك المجلد إلى خارجه")
                    : QStringLiteral(": اطلب من صاحب ذلك المجلد، حساب المستخدم %1، أن ينقله إلى "
                                     "خارجه")
                          .arg(common::isolated(QString::fromStdString(remedy.owner))))
            + QStringLiteral(" (انظر «Sharing one school between accounts» في ملف README)")
            + kThenOpenAgain;
    case Remedy::MoveBackupOut:
        return backupsOutWords(remedy, place);
    case Remedy::OwnProgramFolder:
        return ownProgramFolderWords(why);
    case Remedy::LinkToSchoolData:
    case Remedy::LinkElsewhere:
        return linkWords(why, remedy);
    }
    // Reached only for a step outside the listed cases, giving an empty remedy.
    return {};
}

// What the data folder is, after a restore was cut off.
QString restoreHead(const pf::RestoreLeftovers& left, const pf::fs::path& folder)
{
    using Left = pf::RestoreLeftovers;
    // putBackAgain chooses the opening for a restore that did not complete rather than one that
    // was cut off before finishing.
    QString text = left.putBackAgain ? QStringLiteral("لم يكتمل إرجاع نسخة احتياطية، ")
                                     : QStringLiteral("انقطع إرجاع نسخة احتياطية قبل تمامه، ");
    switch (left.dataFolder) {
    case Left::Missing:
        text += QStringLiteral("ومجلد بيانات المدرسة غير موجود:\n%1\n");
        break;
    case Left::WithoutDatabase:
        text += QStringLiteral("ولا توجد قاعدة بيانات في مجلد بيانات المدرسة:\n%1\n");
        break;
    case Left::WithDatabase:
        text += QStringLiteral("ثم أُنشئ مجلد بيانات المدرسة من جديد وفيه قاعدة بيانات أخرى:\n%1\n");
        break;
    case Left::NotTheBackup:
        text += QStringLiteral("ومجلد بيانات المدرسة لا يحوي ما وضعه الإرجاع فيه كاملاً:\n%1\n");
        break;
    }
    // A single arg fills the folder into whichever sentence the switch added. Each sentence ends
    // with a line break, so what follows starts on its own line.
    text = text.arg(pathText(folder));
    // For NotTheBackup, the first difference found is named at differsAt. It is reported as a
    // missing file, a changed file, or otherwise a file the restore did not put there.
    if (left.dataFolder == Left::NotTheBackup)
        text += (left.difference == Left::FileMissing ? QStringLiteral("ينقصه الملف:\n%1\n")
                : left.difference == Left::FileChanged
                ? QStringLiteral("وتغيّر فيه الملف:\n%1\n")
                : QStringLiteral("وفيه ملف لم يضعه الإرجاع:\n%1\n"))
                    .arg(pathText(left.differsAt));
    return text;
}

// Where the copies lie, and the commands that put each in place.
QString restoreCopies(const pf::RestoreLeftovers& left)
{
    // Locations are listed first and commands after, both in left.copies order, so the nth place
    // and the nth command group refer to the same copy.
    QString text = QStringLiteral("لم يُغيَّر شيء، ولا تُنشأ مدرسة جديدة ما دامت بيانات المدرسة "
                                  "موضوعة جانباً. وهي في:");
    for (const pf::RestoreLeftovers::Copy& copy : left.copies)
        text += (copy.isBackup
                ? QStringLiteral("\n- بيانات النسخة الاحتياطية كاملة، وهي ما كان الإرجاع يضعه "
                                 "مكان مجلد البيانات:\n%1")
                : QStringLiteral("\n- ما كان في مجلد البيانات قبل الإرجاع، أي بيانات المدرسة كما "
                                 "كانت:\n%1"))
                    .arg(pathText(copy.folder));
    text += QStringLiteral("\nاطلب ممن يتولى الجهاز تنفيذ أوامر ما تختاره منها") + kThenOpenAgain;
    for (const pf::RestoreLeftovers::Copy& copy : left.copies)
        text += (copy.isBackup ? QStringLiteral("\nلوضع بيانات النسخة الاحتياطية مكانه:\n%1")
                               : QStringLiteral("\nلإعادة ما كان للمدرسة:\n%1"))
                    .arg(commandLines(copy.commands));
    // Offered only when the leftovers include a command to delete the backup's copy, which keeps
    // the data folder as it is now.
    if (!left.dropBackupCommand.empty())
        text += QStringLiteral("\nوللإبقاء على ما في مجلد البيانات الآن تُحذف نسخة النسخة "
                               "الاحتياطية:\n%1")
                    .arg(commandLines({ left.dropBackupCommand }));
    return text;
}

} // namespace

// The head names both the link and its target when data_folder is a link, otherwise just the
// folder. The rule follows on the same line, and the remedy, computed here by why.remedy(place),
// follows on the next.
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

QString restoreCutOffMessage(const pf::DataProblem& problem)
{
    const pf::RestoreLeftovers& left = problem.restore;
    // The head ends with a line break, so the copies' text starts on a new line directly after it.
    QString text = restoreHead(left, problem.folder) + restoreCopies(left);
    // When the restore is to be run again, the message adds that the backup itself is unchanged
    // and should be restored from a disk mounted with the system's driver.
    if (left.putBackAgain)
        text += QStringLiteral("\nوالنسخة الاحتياطية نفسها لم تتغير: بعد إعادة ما كان للمدرسة "
                               "أرجِعها من جديد من قرص مركَّب ببرنامج التشغيل الذي في النظام.");
    // A non-empty link means the data folder is reached through it, so the message warns against
    // deleting or changing it.
    if (!left.link.empty())
        text += QStringLiteral("\nلا تحذف الرابط ولا تغيّره:\n%1\nفهو الذي يدل على مكان بيانات "
                               "المدرسة، ولو حُذف لأُنشئت مدرسة جديدة فارغة في مجلد البرنامج. "
                               "والأوامر أعلاه تضع البيانات حيث يدل.")
                    .arg(pathText(left.link));
    return text;
}

} // namespace app
