// The precompiled Qt Core headers are made from this empty file.
