// Compiled only so that its target makes the shared precompiled header.
