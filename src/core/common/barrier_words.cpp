/*
 * Builds the Arabic message that explains a Barrier to the user: whose the file or folder is, why
 * this account is kept out and what to do, closing with how a school is shared between accounts.
 * It tests the same four cases, in the same order, as Barrier::remedy does in English, and it
 * isolates every name and path so that each keeps its own direction inside the Arabic text.
 */
#include "core/common/barrier_words.h"

#include "core/common/bidi.h"

#include <unistd.h>

namespace common {

QString barrierInWords(const Barrier& barrier)
{
    // The phrase for the missing right, filled into whichever case sentence follows.
    const QString right = barrier.right == Barrier::Enter
        ? QStringLiteral("حق الدخول إليه")
        : (barrier.right == Barrier::Read ? QStringLiteral("حق القراءة منه")
                                          : QStringLiteral("حق الكتابة فيه"));
    // Account and group names come from outside the program, so each is isolated; the effective
    // uid names this account.
    const QString me = isolated(QString::fromStdString(accountName(::geteuid())));
    const QString owner = isolated(QString::fromStdString(accountName(barrier.owner)));
    const QString group = isolated(QString::fromStdString(groupName(barrier.group)));
    QString text = QStringLiteral("%1\n%2\nيخص حساب المستخدم %3 والمجموعة %4")
                       .arg(barrier.isFolder ? QStringLiteral("فالمجلد") : QStringLiteral("فالملف"),
                           isolatedPath(QString::fromStdString(barrier.at.string())), owner, group);
    // The owner case is tested first, because the owner is judged by the owner bits whatever the
    // group may do. The chmod command is offered only when the group lacks the right, and it is
    // isolated like a path so that it reads left to right.
    if (barrier.ownersOwn())
        text += QStringLiteral("، وقد نزع صاحبه، وهو هذا الحساب، عن نفسه %1، فليُعِده إليه.")
                    .arg(right);
    else if (barrier.groupMay && barrier.joinedSinceLogin)
        text += QStringLiteral("، ولأعضائها %1، وقد أُضيف هذا الحساب (%2) إليها بعد أن سجّل "
                               "دخوله، ولا تُحسب المجموعة الجديدة إلا من الدخول التالي: سجّل "
                               "الخروج ثم ادخل من جديد.")
                    .arg(right, me);
    else if (barrier.groupMay)
        text += QStringLiteral("، ولأعضائها %1، وهذا الحساب (%2) ليس عضواً فيها.").arg(right, me);
    else
        text += QStringLiteral("، وليس لغيره %1. اطلب من صاحبه، حساب المستخدم %2، أو من مدير "
                               "الجهاز أن يعطي المجموعة %3 %1 بهذا الأمر في الطرفية:\n%4")
                    .arg(right, owner, group,
                        isolatedPath(QString::fromStdString(barrier.groupCommand())));
    return text
        + QStringLiteral("\nلمشاركة بيانات مدرسة واحدة بين الحسابات يضيف مدير الجهاز الحسابات "
                         "كلها إلى مجموعة واحدة، ويُعطى لها مجلد البيانات وكل ما فيه والمجلد الذي "
                         "يقع فيه مع حقوق المجموعة، ولا تُحسب المجموعة الجديدة للحساب إلا من "
                         "دخوله التالي (انظر «Sharing one school between accounts» في ملف "
                         "README)");
}

} // namespace common
