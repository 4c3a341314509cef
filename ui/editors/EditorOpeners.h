#pragma once
// How the main window reaches the content editors: the edit buttons of the
// table and rich-text panels and a double-click on such an area open the
// editor for that area; loading and copying areas render a rich text again.
// colourMode is the screen's colour mode (LedType), which sets the editors'
// colour lists.
class QWidget;
class ucLed;

namespace zx::editors {

// Opens the table editor on the area, modal over owner.
void EditTableArea(ucLed *area, int colourMode, QWidget *owner);
// Opens the editor the area's FontSize chooses (1 the rich-text editor, 0 the
// complex-script editor with pictures picH high), modal over owner; the
// editors' switch box reopens the other one for the same area.
void EditRichTextArea(ucLed *area, int colourMode, QWidget *owner, int picH);
// Renders a rich-text area's pictures again without showing an editor.
void RenderRichTextArea(ucLed *area, int colourMode, int picH);

} // namespace zx::editors
