#pragma once
// Names for the numbers of the text table (resources/texts/texts.json, read
// through Text() in mdlLan.h) that the settings, relay and USB-disk windows
// use. Written by hand for the texts the code names; a number not listed
// here is still read by its number.
namespace zx::txt {

enum : int {
    // The brightness dialog and the brightness part of the USB-disk settings.
    BrightnessCaption = 49,
    ManualLevel = 50,
    TimedLevels = 51,
    AutoLevel = 52,
    StartTime = 53,
    LevelCaption = 54,
    LevelLow = 55,
    LevelHigh = 56,
    ClearLevels = 57,
    SendCaption = 58,
    CloseCaption = 59,
    ChooseStartTime = 61,
    SendDone = 62,
    TimeColumn = 63,
    LevelColumn = 64,

    // The serial diagnosis window.
    DiagnosisCaption = 88,
    DiagnosisPort = 89,
    DiagnosisStart = 90,
    DiagnosisExit = 91,
    DiagnosisRefresh = 92,
    DiagnosisSteps = 122,

    // The timed-power dialog: two rows of a power-on and a power-off time.
    TimedPowerCaption = 123,
    TimedPowerFrame = 124,
    Row1PowerOn = 125,
    Row1PowerOff = 126,
    Row2PowerOn = 127,
    Row2PowerOff = 128,
    TimedPowerSet = 129,
    TimedPowerExit = 130,
    TimedPowerSaved = 132,

    // The main window's status texts and screen summary.
    StatusIdle = 468,
    CommunicationMode = 648,
    ScreenProperties = 649,
    ProjectFilePath = 650,

    // Items of the lists of the main window's property panels.
    BorderPattern = 505, // followed by the pattern's number
    BorderStatic = 511,
    BorderClockwise = 512,
    BorderAnticlockwise = 513,
    BorderFlashing = 514,
    StretchNone = 519,
    StretchAcross = 520,
    StretchDown = 521,
    StretchToArea = 522,
    AlignLeft = 539,
    AlignCentre = 540,
    AlignRight = 541,
    MarkPoint = 557,
    MarkNumber = 558,
    MarkLine = 559,
    DialRound = 579,
    DialOval = 580,
    UnitFixedText = 593,
    UnitDate = 594,
    DateTimeColours = 595,
    DigitCharColours = 596,
    DateColour = 597,
    WeekColour = 598,
    DigitColour = 599,
    CharColour = 600,
    TimeColour = 601,

    // The send column of a relay module row; RowNotSent + 1..3 are the
    // erase sent, the data sent and the send done.
    RowNotSent = 171,

    // What the older relay server answers.
    LoginRejected = 251,
    LoginAgain = 252,
    DataNotSent = 253,
    SettingFailed = 254,
    SettingDone = 255,
    PasswordWrong = 256,
    CardNumberTaken = 257,
    SecondPasswordWrong = 258,
    LoggedInElsewhere = 259, // @U: the user

    // The save of the screen parameters.
    ScreenNamePrefix = 453,
    IpAddressEmpty = 783,
    IpAddressInvalid = 785,
    ChangeDeletesScreen = 787,
    ChangeResizesScreen = 788,
    ChangeCardModel = 789,
    ChangeScreenColour = 790,
    SavedCloseWindow = 792,
    CardModelMismatch = 801, // @COM the port, @S the chosen model, @C the card's model
    NoSerialPorts = 914,
    NoCardOnPorts = 918,

    // The baud lock of the screen parameters, and the outcome of a card command.
    LockBaud = 762,
    UnlockBaud = 763,
    Success = 764,
    Failure = 765,

    // The USB-disk card settings.
    ScanFrequency = 747,
    SettingsCaption = 867,
    ClockCorrection = 868,
    PowerOnOff = 869,
    SaveCaption = 871,
    CloseWindow = 872,
    FixedTime = 873,
    ShiftTime = 874,
    PowerOn = 875,
    PowerOff = 876,
    InsertDiskAt = 877,
    ShiftAdd = 878,
    ShiftReduce = 879,
    Hours = 880,
    Minutes = 881,
    FileSavedAs = 883, // @F: the file
};

} // namespace zx::txt
