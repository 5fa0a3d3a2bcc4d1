// A library under the encoder's file name that lacks EncodeTDF.
extern "C" __attribute__((visibility("default"))) int EncodeTDFVersion(void) { return 1; }
