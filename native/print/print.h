#pragma once
// Printing: printer device contexts, the print job (document and pages)
// and the print and page-setup dialogs. Our own declarations with the
// Windows names and numeric values; texts are UTF-8.
//
// A printer DC draws each page with the layer's own GDI into a page
// surface at the printer's resolution; every finished page becomes one
// page of a PDF document (an image of the page at the paper's physical
// size). EndDoc hands the PDF to its sink: a file (written to a new file
// beside the target and renamed over it) or a CUPS destination.

#include <cstddef>

#include "native/gdi.h"
#include "native/shell/clipboard.h"
#include "native/win_types.h"

// The destination the print dialog offers besides the CUPS ones; a DC made
// for it writes the PDF to the file its port (or the document's output)
// names.
#define NATIVE_PRINT_TO_FILE_NAME "Print to file (PDF)"

// Device modes: the fields printing reads.
#define CCHDEVICENAME 32
#define CCHFORMNAME 32
#define DM_ORIENTATION 0x00000001u
#define DM_PAPERSIZE 0x00000002u
#define DM_PAPERLENGTH 0x00000004u
#define DM_PAPERWIDTH 0x00000008u
#define DM_COPIES 0x00000100u
#define DM_PRINTQUALITY 0x00000400u
#define DM_COLOR 0x00000800u
#define DM_YRESOLUTION 0x00002000u
#define DM_COLLATE 0x00008000u
#define DM_FORMNAME 0x00010000u
#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2
#define DMCOLOR_MONOCHROME 1
#define DMCOLOR_COLOR 2
#define DMCOLLATE_FALSE 0
#define DMCOLLATE_TRUE 1
// dmPaperSize for a paper given by dmPaperWidth and dmPaperLength.
#define DMPAPER_USER 256

typedef struct _devicemodeA {
    BYTE dmDeviceName[CCHDEVICENAME];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    short dmOrientation;
    short dmPaperSize;
    short dmPaperLength; // tenths of a millimetre, portrait
    short dmPaperWidth;  // tenths of a millimetre, portrait
    short dmScale;
    short dmCopies;
    short dmDefaultSource;
    short dmPrintQuality; // dots per inch across when positive
    short dmColor;
    short dmDuplex;
    short dmYResolution; // dots per inch down
    short dmTTOption;
    short dmCollate;
    BYTE dmFormName[CCHFORMNAME];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
    DWORD dmICMMethod;
    DWORD dmICMIntent;
    DWORD dmMediaType;
    DWORD dmDitherType;
    DWORD dmReserved1;
    DWORD dmReserved2;
    DWORD dmPanningWidth;
    DWORD dmPanningHeight;
} DEVMODEA;

// Printer names: offsets (in characters) of the driver, device and output
// port texts that follow the record in its block.
#define DN_DEFAULTPRN 0x0001
typedef struct tagDEVNAMES {
    WORD wDriverOffset;
    WORD wDeviceOffset;
    WORD wOutputOffset;
    WORD wDefault;
} DEVNAMES;

// A printer DC: driver is ignored; device a CUPS destination or
// NATIVE_PRINT_TO_FILE_NAME; port the output file for the latter; mode may
// be NULL (A4 portrait, one copy, colour, the default resolution). A CUPS
// destination is first asked for at EndDoc, which fails with the reason
// when it is not there. DeleteDC frees the DC and aborts an open job.
HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR port, const DEVMODEA *mode);

// Takes a new device mode's paper, orientation and resolution; NULL (the
// DC unchanged) while a page is open or for a handle that is not a
// printer DC.
HDC ResetDCA(HDC dc, const DEVMODEA *mode);

// Print jobs.
#define SP_ERROR (-1)

typedef struct _DOCINFOA {
    int cbSize;
    LPCSTR lpszDocName;
    LPCSTR lpszOutput; // a file to print to instead of the DC's sink; may be NULL
    LPCSTR lpszDatatype;
    DWORD fwType;
} DOCINFOA;

// The job's number (> 0), SP_ERROR on failure.
int StartDocA(HDC dc, const DOCINFOA *info);
// > 0 on success, SP_ERROR (<= 0) on failure, as Windows reports them.
int StartPage(HDC dc);
int EndPage(HDC dc);
int EndDoc(HDC dc);
int AbortDoc(HDC dc);

// Why the DC's last job call failed (a sentence for the user, with the
// system's reason), and its errno (0 when the reason was not a system
// error); "" and 0 after success. AbortDoc, a clean-up, leaves them as
// they were. NULL for a handle that is not a printer DC.
const char *nativePrintErrorText(HDC dc);
int nativePrintErrorCode(HDC dc);

// The CUPS destinations (names), default first. Empty, without waiting
// long, when no CUPS server answers.
int nativePrintDestinationCount(void);
// Copies the name of destination index into name; 0 when out of range.
int nativePrintDestinationName(int index, char *name, size_t size);

// Print dialog.
#define PD_ALLPAGES 0x00000000u
#define PD_SELECTION 0x00000001u
#define PD_PAGENUMS 0x00000002u
#define PD_NOSELECTION 0x00000004u
#define PD_NOPAGENUMS 0x00000008u
#define PD_COLLATE 0x00000010u
#define PD_PRINTTOFILE 0x00000020u
#define PD_RETURNDC 0x00000100u
#define PD_RETURNDEFAULT 0x00000400u
#define PD_USEDEVMODECOPIESANDCOLLATE 0x00040000u
#define PDERR_PRINTERNOTFOUND 0x100B
#define PDERR_CREATEICFAILURE 0x100A

typedef struct tagPDA {
    DWORD lStructSize;
    HWND hwndOwner;
    HGLOBAL hDevMode;  // in/out: DEVMODEA (may be NULL in)
    HGLOBAL hDevNames; // in/out: DEVNAMES (may be NULL in)
    HDC hDC;           // out with PD_RETURNDC
    DWORD Flags;
    WORD nFromPage;
    WORD nToPage;
    WORD nMinPage;
    WORD nMaxPage;
    WORD nCopies;
    HINSTANCE hInstance;
    LPARAM lCustData;
    void *lpfnPrintHook;
    void *lpfnSetupHook;
    LPCSTR lpPrintTemplateName;
    LPCSTR lpSetupTemplateName;
    HGLOBAL hPrintTemplate;
    HGLOBAL hSetupTemplate;
} PRINTDLGA;

// The print dialog: destination, output file, copies, page range and
// colour. The handles it returns replace the ones given (it frees those).
BOOL PrintDlgA(PRINTDLGA *print);

// Page-setup dialog.
#define PSD_DEFAULTMINMARGINS 0x00000000u
#define PSD_MINMARGINS 0x00000001u
#define PSD_MARGINS 0x00000002u
#define PSD_INTHOUSANDTHSOFINCHES 0x00000004u
#define PSD_INHUNDREDTHSOFMILLIMETERS 0x00000008u
#define PSD_DISABLEMARGINS 0x00000010u
#define PSD_DISABLEORIENTATION 0x00000100u
#define PSD_DISABLEPAPER 0x00000200u
#define PSD_RETURNDEFAULT 0x00000400u

typedef struct tagPSDA {
    DWORD lStructSize;
    HWND hwndOwner;
    HGLOBAL hDevMode;
    HGLOBAL hDevNames;
    DWORD Flags;
    POINT ptPaperSize; // out: the paper as oriented, in the flags' unit
    RECT rtMinMargin;
    RECT rtMargin; // in with PSD_MARGINS, out always
    HINSTANCE hInstance;
    LPARAM lCustData;
    void *lpfnPageSetupHook;
    void *lpfnPagePaintHook;
    LPCSTR lpPageSetupTemplateName;
    HGLOBAL hPageSetupTemplate;
} PAGESETUPDLGA;

// The page-setup dialog: paper (from the paper table), orientation and
// margins. Units are hundredths of a millimetre unless
// PSD_INTHOUSANDTHSOFINCHES.
BOOL PageSetupDlgA(PAGESETUPDLGA *setup);
