/*
 * Base for a settings page that shows its content beside a settings picture, records in edited_
 * whether the user changed any field, and moves list indexes between combo boxes and UnitSettings
 * without writing over values a list cannot show.
 */
#include "SettingsPage.h"

#include "Pictures.h"
#include "UnitSettings.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

SettingsPage::SettingsPage(Database& database, QWidget* parent)
    : QWidget(parent)
    , database_(database)
{}

void SettingsPage::setContent(QLayout* content)
{
    auto* picture = new QLabel;
    picture->setPixmap(Pictures::pixmap(QStringLiteral("settings")));
    picture->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(picture);
    layout->addLayout(content, 1);
}

void SettingsPage::focusFirstField()
{
    // Walks the focus chain from this page until it returns here, taking the first descendant that
    // accepts Tab focus, is shown and is enabled; if there is none, focus stays where it was.
    for (QWidget* next = nextInFocusChain(); next != this; next = next->nextInFocusChain()) {
        if (!isAncestorOf(next))
            continue;
        if ((next->focusPolicy() & Qt::TabFocus) && next->isVisibleTo(this) && next->isEnabled()) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

// Call this once the page's fields exist, because findChildren only finds the widgets present at
// that moment.
void SettingsPage::watchForEdits()
{
    const auto edited = [this] {
        edited_ = true;
    };
    for (QLineEdit* field : findChildren<QLineEdit*>())
        connect(field, &QLineEdit::textChanged, this, edited);
    for (QComboBox* list : findChildren<QComboBox*>())
        connect(list, &QComboBox::currentIndexChanged, this, edited);
    for (QAbstractButton* box : findChildren<QAbstractButton*>())
        connect(box, &QAbstractButton::toggled, this, edited);
}

QComboBox* SettingsPage::listOf(const QStringList& entries)
{
    auto* list = new QComboBox;
    list->addItems(entries);
    return list;
}

void SettingsPage::selectIndex(QComboBox* list, uint32_t index)
{
    // An index past the end selects nothing rather than a wrong entry: 7 in a list of 3 gives −1.
    list->setCurrentIndex(index < static_cast<uint32_t>(list->count()) ? static_cast<int>(index)
                                                                       : -1);
}

void SettingsPage::storeIndex(UnitSettings& settings, ImageField field, const QComboBox* list)
{
    // With nothing selected the stored value is left as it was.
    if (list->currentIndex() >= 0)
        settings.setValue(field, static_cast<uint32_t>(list->currentIndex()));
}
