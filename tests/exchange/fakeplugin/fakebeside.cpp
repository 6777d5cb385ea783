// The library a fake plug-in is linked to and finds beside itself.
extern "C" __attribute__((visibility("default"))) int fakeBesideValue() {
    return 42;
}
