/*
 * Implements the host calls that are not inline: status texts are stored per panel and counted,
 * and message boxes are recorded and answered without asking.
 */
#include "report/headlesshost.h"

namespace tw {

void HeadlessHost::setStatusText(StatusPanel panel, std::string_view text)
{
    m_status[static_cast<int>(panel)] = std::string(text);
    ++m_statusTexts;
}

MessageAnswer HeadlessHost::messageBox(MessageKind, std::string_view text, MessageButtons buttons)
{
    m_messages.emplace_back(text);
    // Only Ok gets an accepting answer; every other button set is refused with Cancel or No.
    switch (buttons) {
    case MessageButtons::Ok:
        return MessageAnswer::Ok;
    case MessageButtons::OkCancel:
        return MessageAnswer::Cancel;
    case MessageButtons::YesNo:
        return MessageAnswer::No;
    }
    return MessageAnswer::Cancel;
}

} // namespace tw
