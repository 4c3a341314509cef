#pragma once
// The lists of the main window's property panels, one id each. The window's
// list table gives each id its object name (the name tests and accessibility
// tools find the list by), its panel and its caption.

namespace zx::ui {

enum class PanelList : int {
    // Program panel: the program's border.
    ProgramBorderPattern,
    ProgramBorderHeight,
    ProgramBorderStep,
    ProgramBorderSpeed,
    ProgramBorderStyle,
    // Subtitle and text areas.
    TextFont,
    TextFontSize,
    TextColour,
    TextEffect,
    TextSpeed,
    TextBorderColour,
    TextBorderMovement,
    // Picture areas.
    PictureStretch,
    PictureEffect,
    PictureSpeed,
    PictureBorderColour,
    PictureBorderMovement,
    // Analog clock.
    HourMarkShape,
    QuarterMarkShape, // the 3, 6 and 9 marks
    AnalogUnit,       // the fixed text or the date
    AnalogColourMode,
    AnalogColourChoice,
    DialShape,
    AnalogFont,
    AnalogFontSize,
    HourMarkColour,
    QuarterMarkColour,
    HourHandColour,
    MinuteHandColour,
    SecondHandColour,
    AnalogTextColour,
    AnalogDateFormat,
    AnalogWeekFormat,
    AnalogBorderColour,
    AnalogBorderMovement,
    // Digital clock.
    DigitalFont,
    DigitalFontSize,
    DigitalColour,
    DigitalDateFormat,
    DigitalWeekFormat,
    DigitalTimeFormat,
    DigitalColourMode,
    DigitalColourChoice,
    DigitalBorderColour,
    DigitalBorderMovement,
    // Animation.
    AnimationBorderColour,
    AnimationBorderMovement,
    // Timer.
    TimerFont,
    TimerFontSize,
    TimerTimeColour,
    TimerCaptionColour,
    TimerAlignment,
    TimerBorderColour,
    TimerBorderMovement,
    // Lunar calendar.
    LunarFont,
    LunarFontSize,
    LunarColour,
    LunarBorderColour,
    LunarBorderMovement,
    // Grid.
    GridStretch,
    GridEffect,
    GridSpeed,
    GridBorderColour,
    GridBorderMovement,
    // Rich text.
    RichTextEffect,
    RichTextSpeed,
    RichTextBorderColour,
    RichTextBorderMovement,

    Count
};

} // namespace zx::ui
