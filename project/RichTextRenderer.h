#pragma once
// Rendering a rich-text area's text into its page pictures. The project
// layer reads and copies rich-text areas but cannot render them (rendering
// is the rich-text editor's, a window layer): where a rich-text area has a
// text file and no page pictures (stored so in a project file, or copied
// without its pages), it asks a RichTextRenderer. The main window implements
// this once (ui/main/frmMain_loadhost.cpp); its project load
// (ProjectLoadHost::richText), the stored-area readers (project/StoredAreas.h)
// and the copy of an area (areas::copyArea, reached by AreaCommands) call it.

class ucLed;

namespace zx {

class RichTextRenderer {
public:
    virtual ~RichTextRenderer() = default;
    // Renders the text file of rich-text area `area` into page pictures of
    // the current screen's colour mode and makes them the area's pages.
    virtual void render(ucLed &area) = 0;
};

} // namespace zx
