/*
 * Browses and edits students one class and section at a time. The class box drives the section
 * box, and the section box drives the grid. Picking a class refills the sections and picks the
 * first one; picking a section reloads the rows through openGridQuery, which filters on both
 * boxes. Entries are typed in eight boxes whose order follows setup.fields, while a saved
 * student's class and section come from the two pick boxes, not from entry fields. The entry boxes
 * and date buttons are kept at the class box's height on every resize.
 */
#include "gui/people/students_window.h"

#include "core/common/skip_on_failure.h"
#include "core/db/session.h"
#include "core/people/students.h"
#include "core/users/rights.h"
#include "gui/calendar/date_picker.h"
#include "gui/ui/pick_only.h"
#include "gui/ui/stored_items.h"
#include "gui/ui/window_registry.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace people {

namespace {
// These are indexes into entryBox() and must keep the order of setup.fields, IdNom 0 through
// DatMelad 7, or the wrong box is read or placed.
enum Box
{
    IdNom,
    Nam,
    Nationality,
    Manteka,
    Madena,
    IdDat,
    IdFrom,
    DatMelad
};
}

StudentsWindow::StudentsWindow(db::Session& session, ui::WindowRegistry& windows, QWidget* parent)
    : GridEditor(session, windows, ui::WheelGrid::Students, parent)
{
    people::GridEditorSetup setup;
    setup.caption = QStringLiteral("الطلاب");
    auto column = [](const char* caption, const char* field) {
        return ui::GridColumn { QString::fromUtf8(caption), QString::fromLatin1(field) };
    };
    // The grid has ten columns but there are only eight entry fields: s_class and s_section are
    // shown but never typed, being taken from the pick boxes on save.
    setup.columns = { column("رقم الهوية", "id_nom"), column("الاسم", "nam"),
        column("الجنسية", "nationality"), column("الصف", "s_class"), column("الفصل", "s_section"),
        column("تاريخ الهوية", "id_dat"), column("مصدر الهوية", "id_from"),
        column("تاريخ الميلاد", "dat_melad"), column("المنطقة", "manteka"),
        column("المدينة", "madena") };
    setup.fields = {
        { QStringLiteral("id_nom"), QStringLiteral("رقم الهوية"), true, true },
        { QStringLiteral("nam"), QStringLiteral("الاسم"), true, false },
        { QStringLiteral("nationality"), QStringLiteral("الجنسية"), true, false },
        { QStringLiteral("manteka"), QStringLiteral("(المنطقة)"), false, false },
        { QStringLiteral("madena"), QStringLiteral("(المدينة)"), false, false },
        { QStringLiteral("id_dat"), QStringLiteral("تاريخ الهوية"), false, false },
        { QStringLiteral("id_from"), QStringLiteral("مصدر الهوية"), false, false },
        { QStringLiteral("dat_melad"), QStringLiteral("تاريخ الميلاد"), false, false },
    };
    setup.keyField = QStringLiteral("id_nom");
    setup.nameField = QStringLiteral("nam");
    setup.deleteQuestion = QStringLiteral("هل تريد حذف بيانات الطالب  : ");
    setup.rightNew = users::Right::AddStudent;
    setup.rightEdit = users::Right::EditStudent;
    setup.rightDelete = users::Right::DeleteStudent;
    setup.handsStateToMainWindow = true;
    setUp(std::move(setup), false);

    classBox = new QComboBox;
    classBox->setObjectName(QStringLiteral("classBox"));
    sectionBox = new QComboBox;
    sectionBox->setObjectName(QStringLiteral("sectionBox"));
    for (QComboBox* box : { classBox, sectionBox }) {
        box->setMinimumWidth(160);
        ui::makePickOnly(box);
    }
    auto* classLabel = new QLabel(QStringLiteral("الصف"));
    auto* sectionLabel = new QLabel(QStringLiteral("الفصل"));
    browseTopLayout->addWidget(classLabel);
    browseTopLayout->addWidget(classBox);
    browseTopLayout->addSpacing(20);
    browseTopLayout->addWidget(sectionLabel);
    browseTopLayout->addWidget(sectionBox);
    browseTopLayout->addStretch();
    // activated fires only on a user's pick, so the setCurrentIndex calls in fillAndPickFirst do
    // not trigger these; that method calls showClass or showSection itself.
    connect(classBox, &QComboBox::activated, this, &StudentsWindow::showClass);
    connect(sectionBox, &QComboBox::activated, this, &StudentsWindow::showSection);

    auto dateButton = [](const QString& name) {
        auto* button = new QPushButton(QStringLiteral("..."));
        button->setObjectName(name);
        button->setAutoDefault(false);
        button->setFixedWidth(40);
        return button;
    };
    identityDateButton = dateButton(QStringLiteral("identityDateButton"));
    birthDateButton = dateButton(QStringLiteral("birthDateButton"));
    connect(identityDateButton, &QPushButton::clicked, this, &StudentsWindow::pickIdentityDate);
    connect(birthDateButton, &QPushButton::clicked, this, &StudentsWindow::pickBirthDate);
    placeEntryFields();
    matchEntryHeights();
    // Ten columns, most of them short: each as wide as what it holds, the
    // name taking what is left.
    grid()->fitColumnsToContents(1);

    resize(1000, 600);
    ui::centreOnScreen(this);

    // This starts the chain that loads the grid. Every path through it ends in exactly one
    // reloadRows: a class with sections, a class with no sections, or no class at all.
    fillAndPickFirst(
        classBox, [this] { return people::classesIncludingEmpty(m_session.database()); });
}

void StudentsWindow::placeEntryFields()
{
    // Puts the label in column 0, the box across columns 1 to 4, and the required mark, if the box
    // has one, in column 5, the column the date buttons also use.
    auto place = [this](int row, int box) {
        entryLayout->addWidget(entryLabel(box), row, 0);
        entryLayout->addWidget(entryBox(box), row, 1, 1, 4);
        if (requiredMark(box))
            entryLayout->addWidget(requiredMark(box), row, 5);
    };
    place(0, IdNom);
    place(1, Nam);
    place(2, Nationality);
    place(3, IdDat);
    entryLayout->addWidget(identityDateButton, 3, 5);
    place(4, IdFrom);
    place(5, DatMelad);
    entryLayout->addWidget(birthDateButton, 5, 5);

    // The address row: region and city side by side.
    auto* address = new QLabel(QStringLiteral("العنوان"));
    entryLayout->addWidget(address, 6, 0);
    entryLayout->addWidget(entryLabel(Manteka), 6, 1);
    entryLayout->addWidget(entryBox(Manteka), 6, 2);
    entryLayout->addWidget(entryLabel(Madena), 6, 3);
    entryLayout->addWidget(entryBox(Madena), 6, 4);
    // Only the two address box columns stretch, so they split extra width equally, while the boxes
    // above, spanning columns 1 to 4, widen with both.
    entryLayout->setColumnStretch(2, 1);
    entryLayout->setColumnStretch(4, 1);
}

void StudentsWindow::showClass()
{
    // Emptied before refilling, so only the sections of the newly picked class are listed.
    sectionBox->clear();
    fillAndPickFirst(sectionBox, [this] {
        return people::sectionsIncludingEmpty(m_session.database(), ui::storedText(classBox));
    });
}

void StudentsWindow::showSection()
{
    reloadRows();
}

void StudentsWindow::fillAndPickFirst(QComboBox* box, const std::function<QStringList()>& list)
{
    // A list the database refuses stays empty, and the grid then shows no student.
    common::skipOnFailure([&] { ui::addStoredItems(box, list()); });
    // Which box was filled decides the next step: the class box goes on to list its sections, and
    // the section box loads the grid.
    if (box->count() > 0) {
        box->setCurrentIndex(0);
        if (box == classBox)
            showClass();
        else
            showSection();
    } else {
        // With nothing to pick, the grid is still reloaded, so it follows the now empty box.
        reloadRows();
    }
}

void StudentsWindow::pickIdentityDate()
{
    // The picker is given the identity date box to write the chosen date into.
    calendar::DatePicker::openFor(m_windows, this, calendar::DatePicker::intoBox(entryBox(IdDat)));
}

void StudentsWindow::pickBirthDate()
{
    calendar::DatePicker::openFor(
        m_windows, this, calendar::DatePicker::intoBox(entryBox(DatMelad)));
}

void StudentsWindow::openGridQuery()
{
    // Students imported without a class or section stand in the empty one,
    // which the boxes list and the grid shows like any other.
    people::openStudentsOfSection(
        m_rows, m_session.database(), ui::storedText(classBox), ui::storedText(sectionBox));
}

void StudentsWindow::removeEntry()
{
    people::deleteStudent(m_session.database(), m_rows);
}

void StudentsWindow::storeEntry(const std::optional<QString>& idBeforeEdit)
{
    auto box = [this](Box b) { return entryBox(b)->text(); };
    // Passes the eight boxes in field order, then the class and section of the pick boxes, so a
    // student saved here takes the class and section being shown.
    people::saveStudent(m_session.database(), m_rows,
        { box(IdNom), box(Nam), box(Nationality), box(Manteka), box(Madena), box(IdDat),
            box(IdFrom), box(DatMelad), ui::storedText(classBox), ui::storedText(sectionBox) },
        idBeforeEdit);
}

void StudentsWindow::matchEntryHeights()
{
    // The entry boxes and the date buttons stand as tall as the class box.
    const int height = classBox->sizeHint().height();
    // Covers all eight fields, including the two address boxes on row 6.
    for (int box = 0; box < m_setup.fields.size(); ++box)
        entryBox(box)->setFixedHeight(height);
    identityDateButton->setFixedHeight(height);
    birthDateButton->setFixedHeight(height);
}

void StudentsWindow::resizeEvent(QResizeEvent* event)
{
    // Re-applied on each resize, before the base class handles the event.
    matchEntryHeights();
    GridEditor::resizeEvent(event);
}

} // namespace people
