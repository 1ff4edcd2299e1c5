#pragma once
// Time-format codes (a unit plus flag bits), their names, and time texts
// printed from and read into seconds.

#define AX_TIME_FORMAT_MSEC 1
#define AX_TIME_FORMAT_SEC 2
#define AX_TIME_FORMAT_POINT 4
#define AX_TIME_FORMAT_FLAG_ROUND 0x200
#define AX_TIME_FORMAT_FLAG_SEPARATED 0x400

// Size of the buffers of axGetTimeFormatString and axTimeToString.
#define AX_TIME_STRING_SIZE 192

int axConvertTimeFormatString(const char *name, int *code);
int axGetTimeFormatStringN(int code, char *buf, int size);
int axGetTimeFormatString(int code, char *buf);
int axTimeToStringN(int code, char *buf, int size, double seconds);
int axTimeToString(int code, char *buf, double seconds);
int axStringToTime(const char *text, int code, double *seconds);
