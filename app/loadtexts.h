#pragma once
// Names of the program texts (resources/texts/program_texts.tsv, read through
// Text() in mdlLan.h) that the project load and the LedCfg.ini load write to
// the load report and to Error.log, beyond those named in mdlLan.h.
namespace zx::ptext {
enum : int {
    // Why a picture file was refused (%1 names the user's file): a side
    // above the largest, more pixels than a picture may have (1250), no
    // picture, damaged.
    PictureSideTooLong = 1120, PictureNotAPicture, PictureDamaged,
    // A screen side no card of the capability files drives.
    ScreenSideNotDriven,
    // Values of LedCfg.ini that could not be used.
    IniValueOutOfRange, IniRelayPortNotNumber, IniLimitNoChoice, IniScreenNotListed, IniScreenCountAbove,
    IniDefaultNotWritten, IniNoLanguage,
    // A subtitle's messages when the project file cannot be read a second time.
    ProjectFileUnreadableAgain = 1131,
    // A media file that could not be copied into a working folder of the
    // program (%1 the file, %2 the copy, %3 why, as the error number's text).
    MediaCopyFailed = 1132,
    // A media file that is no regular file (a FIFO, a socket, a device, a
    // folder): it is not read (%1 the file).
    MediaNotRegular = 1133,
    PictureTooManyPixels = 1250,
    // A program's schedule segment that cannot be used (%1 the key, %2 the
    // segment): what the program plays instead.
    ScheduleDatesNotValid = 1251, ScheduleWeekdaysNotValid, ScheduleTimesNotValid, SchedulePlayLengthNotValid,
    ScheduleSegmentUnknown,
    // How many more faults a value holds than the report lists (%1 the
    // key, %2 the number; the second names no key, %1 the number).
    MoreFaultsOfValue = 1228, MoreFaultsListed,
    // A UTF-8 project file with damaged bytes: a value that holds some (%1
    // the key, %2 the value), and damage outside every value (%1 the bytes);
    // the same of a project file read in another encoding (%3, and %2 of
    // the second, its name: GBK (CP936), UTF-16).
    ValueBytesDamaged = 1303, FileBytesDamaged, ValueBytesNotText, FileBytesNotText,
    // A project file that is not UTF-8, read in another encoding (%1 the
    // file, %2 the encoding's name: GBK (CP936)).
    FileReadAs = 1307,
};
} // namespace zx::ptext
