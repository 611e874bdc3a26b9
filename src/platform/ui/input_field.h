#pragma once
// A text input field. Text set by typing (SetText) runs onValueChanged when it changes; the end of
// editing (EndEdit) runs onEndEdit. A characterLimit above 0 cuts longer texts (whole UTF-8 characters).
// The field shows its text in textComponent, as '*' per character for passwords and PINs, and shows
// the placeholder's object only while the text is empty.
#include <string>

#include "platform/core/event_list.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

namespace arbook {

// Characters (not bytes) of UTF-8 text: what a character limit or a length rule counts.
std::size_t CharacterCount(const std::string& text);

enum class ContentType { Standard, Autocorrected, IntegerNumber, DecimalNumber, Alphanumeric, Name, EmailAddress, Password, Pin };

class InputField : public Selectable {
public:
    ContentType contentType = ContentType::Standard;
    int characterLimit = 0;
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    EventList onValueChanged;
    EventList onEndEdit;

    const std::string& text() const { return text_; }
    void SetText(std::string value);
    void SetTextWithoutNotify(std::string value);
    std::string textValue() const { return text_; }
    // What scene data and state dumps hold: a password field's text is never written out.
    std::string storedText() const { return contentType == ContentType::Password ? std::string() : text_; }
    // The child leaves the field.
    void EndEdit() { onEndEdit.Invoke(); }

    void Awake() override { Refresh(); }

private:
    void Refresh();
    std::string text_;
};

}  // namespace arbook
