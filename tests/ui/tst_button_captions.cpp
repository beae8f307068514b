// Every push button of every window, as the window opens and in each of its
// views, shows its caption clear of the button's edges: at least 6 pixels of
// the button on either side of the caption, as the style centres it. The
// windows are taken from the registry, so a window added later is checked
// without touching this test.

#include "gui/app/application.h"
#include "gui/ui/window_registry.h"
#include "support/every_window.h"
#include "support/laptop_screen.h"

#include <QApplication>
#include <QPushButton>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTest>

namespace {

constexpr int kLeastRoom = 6;

// The room between the caption (with its icon) and the nearer edge of the
// button, the caption centred in the style's contents rectangle as the
// style draws it; negative when the caption is wider than that rectangle.
int captionRoom(QPushButton* button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    if (button->isDefault())
        option.features |= QStyleOptionButton::DefaultButton;
    if (button->autoDefault())
        option.features |= QStyleOptionButton::AutoDefaultButton;
    const QRect contents
        = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    QString caption = button->text();
    caption.remove(QLatin1Char('&'));
    int width = button->fontMetrics().horizontalAdvance(caption);
    if (!button->icon().isNull())
        width += button->iconSize().width() + 4;
    if (width > contents.width())
        return contents.width() - width;
    const int left = contents.left() + (contents.width() - width) / 2;
    return std::min(left, button->width() - (left + width));
}

} // namespace

class TestButtonCaptions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        app::setupApplication(*qApp);
        m_school = std::make_unique<testing::EveryWindowSchool>();
    }

    void cleanupTestCase() { m_school.reset(); }

    void captionsStandClearOfTheEdges_data() { testing::addWindowRows(m_school->windows()); }

    void captionsStandClearOfTheEdges()
    {
        QFETCH(int, index);
        testing::checkEveryView(m_school->windows(), index,
            [this](QWidget* window, const QString& view) { checkButtons(window, view); });
    }

    // The rule holds for a caption longer than any a window has today.
    void styleGivesEveryCaptionRoom()
    {
        QPushButton button(QStringLiteral("استعادة الإعدادات الافتراضية للتقارير و المطبوعات"));
        button.setLayoutDirection(Qt::RightToLeft);
        button.show();
        button.resize(button.sizeHint());
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QVERIFY2(
            captionRoom(&button) >= kLeastRoom, qPrintable(QString::number(captionRoom(&button))));
    }

private:
    void checkButtons(QWidget* window, const QString& view)
    {
        for (QPushButton* button : window->findChildren<QPushButton*>()) {
            if (!button->isVisible() || button->text().isEmpty())
                continue;
            const int room = captionRoom(button);
            QVERIFY2(room >= kLeastRoom,
                qPrintable(QStringLiteral("%1: \"%2\" %3 px from its edge (button %4 px wide)")
                               .arg(view, button->text())
                               .arg(room)
                               .arg(button->width())));
        }
    }

    std::unique_ptr<testing::EveryWindowSchool> m_school;
};

TEST_MAIN_ON_LAPTOP_SCREEN(TestButtonCaptions)
#include "tst_button_captions.moc"
