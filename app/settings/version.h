#pragma once
// The program's version and the ids it is known by: the application id
// names its folders and the toolkit's instance, the unique id lets a
// second start find the running one.

#define OV_APPLICATION_ID "orvane"
#define OV_VERSION "0.9.0-1"
#define OV_UNIQUE_APPLICATION_ID "orvane"
