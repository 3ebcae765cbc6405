// The translation unit the shared precompiled header is built with (see the root CMakeLists.txt).
