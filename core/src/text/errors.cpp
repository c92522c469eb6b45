/*
 * Composes the texts of the conversion and deck file errors and keeps the refused text or path
 * beside them.
 */
#include <utility>

#include <mervick/text/errors.h>
#include <mervick/text/messages.h>

namespace mervick {

ConversionError::ConversionError(const std::string& text)
    : Error(Quoted(text) + " is not a valid integer value"), m_text(text) {}

ConversionError::ConversionError(const std::string& text, const std::string& context)
    : Error(context + ": " + Quoted(text) + " is not a valid integer value"), m_text(text) {}

// The message reads m_path, since `path` has been moved from; m_path must therefore be declared
// before m_message.
DeckFileError::DeckFileError(std::string path, const std::string& cause)
    : Error(cause), m_path(std::move(path)), m_message(InvalidDeckFileMessage(m_path)) {}

}  // namespace mervick
