/*
 * Builds Qt message boxes from the program's message kinds and button sets, and turns the button
 * that closed a box back into a MessageAnswer. makeMessageBox takes its caption from
 * MessageCaption, picks an icon for each kind, and sets the default and Escape buttons for each
 * set. The caller runs the box, then passes the clicked standard button together with the same
 * button set to messageAnswer.
 */
#include "ui/kit/messageboxes.h"

namespace tw {

QString messageCaption(MessageKind kind)
{
    // A string_view need not end in a null byte, so its length is passed along explicitly.
    const std::string_view caption = MessageCaption(kind);
    return QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()));
}

namespace {

// Plain, and any value outside the enum, falls through the switch to NoIcon.
QMessageBox::Icon iconOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Warning:
        return QMessageBox::Warning;
    case MessageKind::Error:
        return QMessageBox::Critical;
    case MessageKind::Information:
        return QMessageBox::Information;
    case MessageKind::Confirmation:
        return QMessageBox::Question;
    case MessageKind::Plain:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

std::unique_ptr<QMessageBox> makeMessageBox(QWidget* parent, MessageKind kind, const QString& text,
                                            MessageButtons buttons)
{
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowTitle(messageCaption(kind));
    box->setIcon(iconOf(kind));
    // Texts name files and folders; they are never taken as rich text.
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    // The affirmative button is always the default. With only OK, Escape also maps to OK, so the
    // key can dismiss every box.
    switch (buttons) {
    case MessageButtons::Ok:
        box->setStandardButtons(QMessageBox::Ok);
        box->setDefaultButton(QMessageBox::Ok);
        box->setEscapeButton(QMessageBox::Ok);
        break;
    case MessageButtons::OkCancel:
        box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box->setDefaultButton(QMessageBox::Ok);
        box->setEscapeButton(QMessageBox::Cancel);
        break;
    case MessageButtons::YesNo:
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box->setDefaultButton(QMessageBox::Yes);
        box->setEscapeButton(QMessageBox::No);
        break;
    }
    return box;
}

MessageAnswer messageAnswer(QMessageBox::StandardButton button, MessageButtons buttons)
{
    // The four known buttons map directly. NoButton or any other value goes on to the fallback
    // below.
    switch (button) {
    case QMessageBox::Ok:
        return MessageAnswer::Ok;
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    case QMessageBox::Cancel:
        return MessageAnswer::Cancel;
    default:
        break;
    }
    // A box closed some other way (its window closed) gives the cautious answer.
    switch (buttons) {
    // For example, NoButton from a YesNo box gives No and from an OkCancel box gives Cancel, while
    // an Ok-only box can only answer Ok.
    case MessageButtons::Ok:
        return MessageAnswer::Ok;
    case MessageButtons::OkCancel:
        return MessageAnswer::Cancel;
    case MessageButtons::YesNo:
        break;
    }
    return MessageAnswer::No;
}

} // namespace tw
