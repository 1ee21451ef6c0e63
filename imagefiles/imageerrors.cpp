/*
 * Maps the picture writers' numeric result codes to the texts quoted by the export's error
 * messages. ImageErrorText looks the code up in a fixed table and appends the number in brackets.
 * ImageErrorMessage wraps that text in the sentence shown to the user, with an action, such as the
 * one SaveAction builds, in the middle.
 */
#include "imagefiles/imageerrors.h"

#include <utility>

namespace imagefiles {

namespace {

// The texts of the codes, as the error messages quote them.
constexpr std::pair<int, const char*> kTexts[] = {
    {-69, "TIFF_MOTYPE-Can't append an Intel-type TIF to a Motorola-type TIF"},
    {-68, "BAD_HANDLE-Handle not valid"},
    {-67, "TWAIN_STOP_SCAN-Stop scanning images"},
    {-66, "TWAIN_NO_PAPER-Auto feeder is empty"},
    {-65, "NO_ACK-No ACK from digitizer"},
    {-64, "BAD_PNG_CMP-PNG compressor error"},
    {-63, "BAD_PNG-Unreadable PNG format"},
    {-62, "BAD_DATA-File contains invalid data"},
    {-61, "TWAIN_BUSY-Twain function is busy"},
    {-60, "TWAIN_SCAN_CANCEL-User cancelled scan"},
    {-59, "TWAIN_BAD_DATATYPE-Data type mismatch"},
    {-58, "TWAIN_NOMATCH-None of the elements in two lists were equal"},
    {-57, "TWAIN_ERR-Twain image acquisition error"},
    {-56, "TWAIN_NODS-Could not open Twain Data Source"},
    {-55, "TWAIN_NODSM-Could not open Twain Source Manager"},
    {-54, "TWAIN_NOWND-Could not create Twain parent window"},
    {-53, "LZW_DISABLED-LZW functionality disabled"},
    {-52, "BAD_PTR-Pointer does not point at readable/writable memory"},
    {-51, "TIFF_NOPAGE-TIF page not found"},
    {-50, "NOT_AVAIL-Function not available due to missing module"},
    {-49, "SCAN_NOTREADY-ADF is connected but not ready"},
    {-48, "SCAN_NOADF-ADF is not connected,"},
    {-47, "SCAN_NOPAPER-ADF bin is empty"},
    {-46, "SCAN_LIDUP-ADF lid was opened"},
    {-45, "SCAN_UNLOAD-paper could not be unloaded from ADF"},
    {-44, "TOO_CPLX-Image is too complex to complete operation"},
    {-43, "BAD_JPEG-Unreadable JPEG format"},
    {-42, "BAD_LOCK-Invalid image buffer address"},
    {-41, "PRT_BUSY-Printimage() is busy"},
    {-39, "TIGA_NO_EXT-Could not load TIGA extended primitives"},
    {-38, "TIGA_BAD_MEM-Could not allocate enough GSP memory"},
    {-37, "TIGA_BAD_BPP-Bits per pixel of TIGA mode not 8"},
    {-34, "TIMEOUT-Function timed out"},
    {-33, "NO_DEV_DATA-No data from device"},
    {-32, "BAD_COM-No data from COM port"},
    {-31, "COM_ERR-Serial data reception error"},
    {-27, "BAD_BMP-Unreadable BMP format"},
    {-26, "BAD_BPP-Bits per pixel not supported"},
    {-25, "BAD_TGA-Unreadable TGA format"},
    {-24, "XMM_ERR-Expanded memory manager error"},
    {-23, "NO_XMM-Expanded memory manager not found"},
    {-22, "EMM_ERR-Expanded memory manager error"},
    {-21, "NO_EMM-Expanded memory manager not found"},
    {-20, "CM_ERR-Conventional memory handle overflow"},
    {-19, "SCAN_ERR-Scanner error"},
    {-18, "PRT_ERR-Print error"},
    {-17, "BAD_GIF-Unreadable GIF format"},
    {-16, "BAD_PCX-Unreadable PCX format"},
    {-15, "BAD_PIW-Not PIW format"},
    {-14, "BAD_MEM-Insufficient memory for function"},
    {-13, "VMODE_ERR-Invalid video mode"},
    {-12, "BAD_DIB-Device independent bitmap is compressed"},
    {-11, "BAD_FTPE-Unknown file format"},
    {-10, "BAD_CRT-Cannot create file"},
    {-9, "BAD_CMP-Unreadable compression scheme"},
    {-8, "BAD_BPS-TIF bits per sample not supported"},
    {-6, "BAD_TIFF-Unreadable TIF format"},
    {-5, "BAD_FAC-Non-dimensional variable out of range"},
    {-4, "BAD_OPN-Filename not found"},
    {-3, "BAD_DSK-Disk full, file not written"},
    {-2, "NO_DIG-Digitizer board not detected"},
    {-1, "BAD_RANGE-Range error"},
};

}  // namespace

// Starts from the fallback text, or from an empty text for 0, then scans the whole table; a
// matching code replaces the text. The table has gaps, e.g. -7 and -40, and these keep the
// fallback. So -3 gives "BAD_DSK-Disk full, file not written (-3)", while -7 gives the
// unknown-code text followed by "(-7)".
std::string ImageErrorText(int code) {
  std::string text = code == 0 ? "" : "Unknown Victor error";
  for (const auto& [c, t] : kTexts)
    if (c == code) text = t;
  return text + " (" + std::to_string(code) + ")";
}

std::string ImageErrorMessage(int code, const std::string& action) {
  // With code -17 and the action " saving output GIF file to a.gif (vic_SaveGIF)" from SaveAction,
  // the result reads "Error while  saving output GIF file to a.gif (vic_SaveGIF). Returned message
  // :'BAD_GIF-Unreadable GIF format (-17)". The double space comes from the action's leading
  // space.
  return "Error while " + action + ". Returned message :'" + ImageErrorText(code);
}

}  // namespace imagefiles
