// What the host's own libraries export to plug-ins. A plug-in calls these
// functions by name and finds them in the host's libraries at load time; on
// Windows they come from the stand-in library host.dll (built with
// MS3D_HOST_LIBRARY defined), elsewhere they are linked in.
#pragma once

#if defined(_WIN32) && defined(MS3D_HOST_LIBRARY)
#define HOST_EXPORT __declspec(dllexport)
#elif defined(_WIN32)
#define HOST_EXPORT __declspec(dllimport)
#else
#define HOST_EXPORT
#endif
