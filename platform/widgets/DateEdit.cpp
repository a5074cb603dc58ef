/*
 * Shows a masked text field with a drop button and a popup calendar, and keeps the value in
 * `current`. That value changes only through setValue, which normalises it, redisplays it through
 * showValue and signals only real changes. Typed text is read on editingFinished by takeTypedText,
 * unless the focus left along with the window. The event filter turns the popup's hiding into
 * closeUp, tracks why the field lost the focus, and opens the calendar on Alt+Down.
 */
#include "platform/widgets/DateEdit.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString dateFormat = QStringLiteral("dd/MM/yyyy");
const QString dateTimeFormat = QStringLiteral("dd/MM/yyyy HH:mm:ss");
} // namespace

DateEdit::DateEdit(QWidget* parent) : QWidget(parent) {
    line = new QLineEdit(this);
    line->setInputMask(QStringLiteral("99/99/9999"));
    line->setAlignment(Qt::AlignCenter);
    // The filter on the field sees its focus reasons and the Alt+Down key before the field handles
    // them.
    line->installEventFilter(this);
    dropButton = new QToolButton(this);
    dropButton->setArrowType(Qt::DownArrow);
    dropButton->setFocusPolicy(Qt::NoFocus);
    dropButton->setCursor(Qt::ArrowCursor);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(line, 1);
    layout->addWidget(dropButton);
    // Giving the editor the focus puts it in the field.
    setFocusProxy(line);

    // A Qt::Popup frame hides itself on a click outside it or on Escape; as a child of the editor
    // it is destroyed with it.
    popup = new QFrame(this, Qt::Popup);
    popup->setFrameShape(QFrame::Box);
    popup->installEventFilter(this);
    picker = new QCalendarWidget(popup);
    picker->setGridVisible(true);
    // The whole interface is French, whatever language the desk's system is set to.
    picker->setLocale(QLocale(QLocale::French, QLocale::France));
    auto* clearButton = new QPushButton(QStringLiteral("Effacer"), popup);
    auto* nowButton = new QPushButton(QStringLiteral("Maintenant"), popup);
    auto* todayButton = new QPushButton(QStringLiteral("Aujourd'hui"), popup);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(nowButton);
    buttons->addWidget(todayButton);
    buttons->addWidget(clearButton);
    auto* popupLayout = new QVBoxLayout(popup);
    popupLayout->setContentsMargins(2, 2, 2, 2);
    popupLayout->addWidget(picker);
    popupLayout->addLayout(buttons);

    connect(dropButton, &QToolButton::clicked, this, &DateEdit::showPopup);
    connect(picker, &QCalendarWidget::clicked, this, &DateEdit::pickDate);
    // activated covers Enter and double-click in the grid, clicked a single click.
    connect(picker, &QCalendarWidget::activated, this, &DateEdit::pickDate);
    connect(clearButton, &QPushButton::clicked, this, &DateEdit::pickNothing);
    connect(nowButton, &QPushButton::clicked, this, &DateEdit::pickNow);
    connect(todayButton, &QPushButton::clicked, this, &DateEdit::pickToday);
    // editingFinished comes on Return and on losing the focus.
    connect(line, &QLineEdit::editingFinished, this, &DateEdit::takeTypedText);
    showValue();
}

// The field and the calendar are destroyed after this part of the editor: a focused field then
// reports editingFinished, and the calendar its hiding, to an editor that is already gone (and a
// typed date would rebuild the board of a closed window).
DateEdit::~DateEdit() {
    disconnect(line, nullptr, this, nullptr);
    line->removeEventFilter(this);
    popup->removeEventFilter(this);
}

void DateEdit::setColors(const QColor& normal, const QColor& focused) {
    line->setStyleSheet(QStringLiteral("QLineEdit { background: %1; } QLineEdit:focus { "
                                       "background: %2; }")
                            .arg(normal.name(), focused.name()));
}

void DateEdit::setValue(const QDateTime& value) {
    QDateTime next = value;
    if (dateOnly && next.isValid())
        next = QDateTime(next.date(), QTime(0, 0));
    // Any invalid value is stored as a null one, so isEmpty() sees a single form of "no value".
    if (!next.isValid())
        next = QDateTime();
    // True when the moment differs, or when one side is empty and the other is not.
    const bool changed = next != current || next.isNull() != current.isNull();
    current = next;
    // Redrawn even when unchanged, so a field whose typed text was rejected shows the stored value
    // again.
    showValue();
    if (changed)
        emit valueChanged();
}

void DateEdit::setDate(QDate date) {
    setValue(date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime());
}

void DateEdit::showValue() {
    if (current.isNull()) {
        line->clear();
        line->setInputMask(QStringLiteral("99/99/9999"));
        return;
    }
    // Only a value with a time of day other than midnight shows its time: a "now" of 14:03:22
    // reads "dd/MM/yyyy 14:03:22", while a value at 00:00:00 shows its date alone.
    const bool withTime = current.time() != QTime(0, 0);
    // The mask is set before the text, since the short mask would cut off the time.
    line->setInputMask(withTime ? QStringLiteral("99/99/9999 99:99:99")
                                : QStringLiteral("99/99/9999"));
    line->setText(current.toString(withTime ? dateTimeFormat : dateFormat));
}

void DateEdit::takeTypedText() {
    if (focusLeftWithWindow)
        return;
    const QString text = line->text().trimmed();
    // The text is read with the time first, then as a date alone at midnight.
    QDateTime typed = QDateTime::fromString(text, dateTimeFormat);
    if (!typed.isValid())
        typed = QDateTime(QDate::fromString(text, dateFormat), QTime(0, 0));
    // Under the mask an empty field reads as "  /  /    ". Once the separators are removed and the
    // rest is trimmed nothing is left, so the field is cleared rather than rejected.
    if (QString(text).remove(u'/').remove(u':').trimmed().isEmpty())
        setValue(QDateTime());
    else if (typed.isValid())
        setValue(typed);
    else
        showValue(); // an impossible date is not taken; the field shows its value again
}

bool DateEdit::isPopupVisible() const {
    return popup->isVisible();
}

void DateEdit::showPopup() {
    // The calendar opens on the value's date, or on today when the field is empty.
    picker->setSelectedDate(current.isNull() ? QDate::currentDate() : current.date());
    popup->adjustSize();
    // The calendar is aligned under the field's right edge. The position is in global coordinates
    // because the popup is a window of its own.
    popup->move(mapToGlobal(QPoint(width() - popup->width(), height())));
    popup->show();
    // The calendar gets the focus so that arrow keys and Enter act on its grid.
    picker->setFocus();
}

void DateEdit::closePopup() {
    popup->hide();
}

// Every way the calendar closes (a day, a button, Escape, a click outside) reports closeUp once,
// from the popup's hide event, after the value has been taken.
void DateEdit::pickDate(QDate date) {
    setDate(date);
    popup->hide();
}

void DateEdit::pickToday() {
    pickDate(QDate::currentDate());
}

void DateEdit::pickNow() {
    setValue(QDateTime::currentDateTime());
    popup->hide();
}

void DateEdit::pickNothing() {
    setValue(QDateTime());
    popup->hide();
}

bool DateEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == popup && event->type() == QEvent::Hide) {
        emit closeUp();
        // Returning false lets the popup still handle its own hiding.
        return false;
    }
    // Every focus change resets the flag, so only a focus-out caused by the window losing
    // activation sets it.
    if (watched == line && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        focusLeftWithWindow =
            event->type() == QEvent::FocusOut &&
            static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason;
    if (watched == line && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier)) {
            showPopup();
            // The key is consumed, so the field does not act on Alt+Down.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
