/*
 * LetterPanel holds a checkable student list, optionally with a second list of identity numbers
 * kept row for row beside it. It also holds the ticked and listed counts and runs the preview and
 * print commands on the ticked rows. A window fills it with showStudents, makes its own checks
 * with enoughTicked, then calls preview or print with a LetterRunSetup. The ticked count follows
 * itemChanged, while bulk changes block signals and recount once. TemplateChoice keeps the path of
 * a template picked through the templates window; its box and button are children of the window,
 * which places them in its own layout.
 */
#include "gui/letters/letter_panel.h"

#include "core/common/one_line.h"
#include "core/people/students.h"
#include "gui/letters/templates_window.h"
#include "gui/ui/busy_cursor.h"
#include "gui/ui/first_rows.h"
#include "gui/ui/message.h"
#include "gui/ui/progress_scope.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace letters {

LetterPanel::LetterPanel(ui::WindowRegistry& windows, QWidget* window, StudentIds ids)
    : QWidget(window)
    , m_windows(windows)
    , m_window(window)
{
    m_studentList = new QListWidget;
    m_studentList->setObjectName(QStringLiteral("studentList"));
    m_studentList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tickAllBox = new QCheckBox(QStringLiteral("تحديد الكل"));
    m_tickAllBox->setObjectName(QStringLiteral("tickAllBox"));
    m_tickedCountLabel = new QLabel(QStringLiteral("0"));
    m_tickedCountLabel->setObjectName(QStringLiteral("tickedCountLabel"));
    m_listedCountLabel = new QLabel(QStringLiteral("0"));
    m_listedCountLabel->setObjectName(QStringLiteral("listedCountLabel"));

    auto* counters = new QHBoxLayout;
    counters->addWidget(m_tickAllBox);
    counters->addStretch(1);
    counters->addWidget(m_tickedCountLabel);
    counters->addWidget(new QLabel(QStringLiteral("من")));
    counters->addWidget(m_listedCountLabel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // With ids hidden, m_idList stays null, and every later use of it checks for that first.
    if (ids == StudentIds::Hidden) {
        layout->addWidget(m_studentList, 1);
    } else {
        // Uniform item sizes on both lists, together with the equal row height set in
        // showStudents, keep row i of each list at the same height, so sharing one scroll value
        // lines them up.
        m_studentList->setUniformItemSizes(true);
        m_idList = new QListWidget;
        m_idList->setObjectName(QStringLiteral("idList"));
        m_idList->setUniformItemSizes(true);
        m_idList->setFocusPolicy(Qt::NoFocus);
        m_idList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The ids scroll with the names, row for row.
        connect(m_studentList->verticalScrollBar(), &QScrollBar::valueChanged,
            m_idList->verticalScrollBar(), &QScrollBar::setValue);
        // Choosing a name moves the id list to the same row; the id list takes no focus, so it
        // never drives the name list.
        connect(m_studentList, &QListWidget::currentRowChanged, m_idList,
            [this](int row) { m_idList->setCurrentRow(row); });
        auto* lists = new QHBoxLayout;
        lists->setSpacing(0);
        // The identity numbers take the width of their digits; the
        // names, which run to four parts and about 60 letters, take the rest.
        m_idList->setFixedWidth(
            m_idList->fontMetrics().horizontalAdvance(QStringLiteral("000000000000"))
            + 2 * m_idList->frameWidth() + 12);
        lists->addWidget(m_studentList, 1);
        lists->addWidget(m_idList);
        layout->addLayout(lists, 1);
    }
    layout->addLayout(counters);

    // tickAll recounts on its own, since its per-item signals are blocked; single clicks recount
    // through itemChanged.
    connect(m_tickAllBox, &QCheckBox::toggled, this, &LetterPanel::tickAll);
    connect(m_studentList, &QListWidget::itemChanged, this, &LetterPanel::countTicked);
}

void LetterPanel::showStudents(const QList<people::ListedStudent>& students)
{
    m_studentList->clear();
    if (m_idList)
        m_idList->clear();
    // Rows of the two lists stand side by side at one height.
    const int rowHeight = m_window->fontMetrics().height() + 8;
    {
        // Blocked so that filling does not run countTicked once per new item; both counts are set
        // once at the end.
        const QSignalBlocker quiet(m_studentList);
        for (const people::ListedStudent& student : students) {
            // A name stored over several lines is listed on one, and the
            // letters, messages and print jobs know the student by it.
            auto* item = new QListWidgetItem(common::oneLine(student.name), m_studentList);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
            // The letter finds the student again by the key kept in the item.
            if (!student.id.isEmpty())
                item->setData(Qt::UserRole, student.id);
            // The row height is applied only when the id list exists; with ids hidden, names keep
            // their natural height.
            if (m_idList) {
                item->setSizeHint(QSize(0, rowHeight));
                auto* idItem = new QListWidgetItem(common::oneLine(student.id), m_idList);
                idItem->setSizeHint(QSize(0, rowHeight));
            }
        }
    }
    ui::showFirstRows(m_studentList);
    m_listedCountLabel->setText(QString::number(m_studentList->count()));
    // Every new item is unticked, so the ticked count starts at 0 without counting.
    m_tickedCountLabel->setText(QStringLiteral("0"));
}

void LetterPanel::untickAll()
{
    // toggled fires only when the box was ticked, and tickAll then unticks every row; if the box
    // was already unticked, rows ticked one by one keep their ticks and only the label reads 0.
    m_tickAllBox->setChecked(false);
    m_tickedCountLabel->setText(QStringLiteral("0"));
}

QList<TickedStudent> LetterPanel::ticked() const
{
    QList<TickedStudent> ticked;
    // Walks the whole list on every call, so countTicked and enoughTicked cost time in proportion
    // to the list length.
    for (int row = 0; row < m_studentList->count(); ++row) {
        const QListWidgetItem* item = m_studentList->item(row);
        if (item->checkState() == Qt::Checked)
            ticked.append({ row, item->text(), item->data(Qt::UserRole).toString() });
    }
    return ticked;
}

int LetterPanel::listed() const
{
    return m_studentList->count();
}

void LetterPanel::tickAll(bool ticked)
{
    {
        const QSignalBlocker quiet(m_studentList);
        for (int row = 0; row < m_studentList->count(); ++row)
            m_studentList->item(row)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
    m_studentList->viewport()->update();
    countTicked();
}

void LetterPanel::countTicked()
{
    m_tickedCountLabel->setText(QString::number(ticked().size()));
}

bool LetterPanel::enoughTicked(LetterCommand command) const
{
    // With 2 ticked, Preview shows its message and returns false, while Print passes.
    const qsizetype count = ticked().size();
    if (command == LetterCommand::Preview && count != 1) {
        ui::msg(QStringLiteral("حدد طالب واحد فقط"), ui::MsgStyle::Ok);
        return false;
    }
    if (command == LetterCommand::Print && count == 0) {
        ui::msg(QStringLiteral("حدد طالب واحد على الأقل"), ui::MsgStyle::Ok);
        return false;
    }
    return true;
}

bool LetterPanel::preview(const LetterRunSetup& setup) const
{
    const QList<TickedStudent> students = ticked();
    // An empty tick list returns false without a message; once enoughTicked has passed for
    // Preview, there is exactly one entry and it is the first.
    if (students.isEmpty())
        return false;
    QString failure;
    {
        ui::BusyCursor busy;
        try {
            LetterRun(setup).preview(students.first());
            return true;
        } catch (const common::Error& error) {
            failure = error.message();
        }
    }
    ui::msg(failure, ui::MsgStyle::Ok);
    return false;
}

std::optional<PrintOutcome> LetterPanel::print(
    const QString& caption, const LetterRunSetup& setup) const
{
    std::optional<LetterRun> run;
    try {
        // The run is built before the progress window opens, so a template that cannot be read
        // ends here with its message and nullopt.
        run.emplace(setup);
    } catch (const common::Error& error) {
        ui::msg(error.message(), ui::MsgStyle::Ok);
        return std::nullopt;
    }
    // The listed count is both the progress maximum and the count the run receives beside the
    // ticked students.
    const int count = listed();
    PrintOutcome outcome;
    {
        ui::ProgressScope progress(m_windows, m_window, caption, count);
        ui::BusyCursor busy;
        outcome = run->print(ticked(), count, [&](int done, int) { progress.setValue(done); });
    }
    ui::msg(outcome.message(), ui::MsgStyle::Ok);
    return outcome;
}

TemplateChoice::TemplateChoice(const QString& boxName, ui::WindowRegistry& windows, QWidget* window,
    std::function<TemplateKind()> kind)
    : QObject(window)
    , m_windows(windows)
    , m_window(window)
    , m_kind(std::move(kind))
    , m_box(new QLineEdit(window))
    , m_button(new QPushButton(QStringLiteral("...."), window))
{
    m_box->setObjectName(boxName);
    // Read-only: the text changes only through receive.
    m_box->setReadOnly(true);
    m_button->setObjectName(QStringLiteral("templateButton"));
    m_button->setFixedWidth(40);
    connect(m_button, &QPushButton::clicked, this, &TemplateChoice::choose);
}

bool TemplateChoice::chosen() const
{
    // Tests the path, not the box, so a name shown with an empty path still counts as no choice.
    if (!m_path.isEmpty())
        return true;
    ui::msg(QStringLiteral("حدد النموذج المستخدم للطباعة"), ui::MsgStyle::Ok);
    return false;
}

void TemplateChoice::receive(const QString& name, const QString& path)
{
    // The name is shown on one line; the path is kept exactly as given.
    m_box->setText(common::oneLine(name));
    m_path = path;
}

void TemplateChoice::choose()
{
    // m_kind is called on each click, so the kind is read at that moment; the window's callback
    // hands the choice to receive.
    TemplatesWindow::openFor(m_windows, m_window, m_kind(),
        [this](const ChosenTemplate& chosen) { receive(chosen.name, chosen.path); });
}

} // namespace letters
