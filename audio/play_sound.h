#pragma once
// Playing a whole sound file: through our own player (the default) or
// through a command line made from the user's play-command template and run
// by the shell.

// Templates and expanded commands are at most this many characters.
#define AX_PLAY_COMMAND_MAX 1023

int axPlaySoundFile(const char *file_name, int num_channel, double samp_rate);
int axPlaySoundFileAsync(const char *file_name, int num_channel, double samp_rate);
int axPlaySoundFileFlag(const char *file_name, int num_channel, int async_flag, double samp_rate);
// 0 for NULL, "" or a template longer than AX_PLAY_COMMAND_MAX (the
// installed player stays); else installs the template player: 1.
int axSetPlayCommand(const char *command_template);
// 1: the first play without an installed player plays the file as
// headerless 16-bit samples; anything else: as a sound file any I/O plug-in
// reads.
void axSetDefaultPlayer(int selector);

// The command line for a file: %F, %W and %s give the file name, %C the
// channels, %H the rate in Hz, %K the rate in kHz, %% a percent sign; every
// substituted value is shell-quoted, and a backslash keeps the next
// character from starting a directive (both reach the shell). *passes_channels
// tells whether the template has %C. NULL when the command would be longer
// than AX_PLAY_COMMAND_MAX characters.
char *xaxExpandPlayCommand(const char *command_template, const char *file_name, int num_channel,
                           double samp_rate, int *passes_channels);
