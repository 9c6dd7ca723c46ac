// The one source of a precompiled-header maker (cmake/ZevoPrecompiled.cmake):
// the header is made for it, and other targets reuse it.
