#pragma once

/// Marks what a shared build of the library exports. Everything else stays hidden.
#if !defined(QUOR_BRICKWORK_SHARED)
#define QUOR_EXPORT
#elif !defined(_WIN32)
#define QUOR_EXPORT __attribute__((visibility("default")))
#elif defined(QUOR_BRICKWORK_BUILDING)
#define QUOR_EXPORT __declspec(dllexport)
#else
#define QUOR_EXPORT __declspec(dllimport)
#endif
