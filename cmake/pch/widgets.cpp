// The precompiled Qt Widgets headers are made from this empty file.
