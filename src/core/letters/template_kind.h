#pragma once

#include <QString>

namespace letters {

// The four kinds of letter whose templates the school imports. A letter
// window opens the templates window on its own kind; the templates of a kind
// are stored under its key (forms_templates.kind_template).
enum class TemplateKind
{
    Thanks, // letters and certificates of thanks
    Notice, // notices of academic delay
    ParentLetter, // letters to parents
    Summons, // summonses of parents
};

// The stored key of a kind: "خطاب شكر", "إشعار تأخر", "مخاطبات أولياء الأمور",
// "استدعاءات أولياء الأمور".
inline QString templateKindKey(TemplateKind kind)
{
    switch (kind) {
    case TemplateKind::Thanks:
        return QStringLiteral("خطاب شكر");
    case TemplateKind::Notice:
        return QStringLiteral("إشعار تأخر");
    case TemplateKind::ParentLetter:
        return QStringLiteral("مخاطبات أولياء الأمور");
    case TemplateKind::Summons:
        return QStringLiteral("استدعاءات أولياء الأمور");
    }
    return {};
}

} // namespace letters
