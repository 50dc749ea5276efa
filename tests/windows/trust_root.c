/* Adds a CA certificate to the current user's trusted root store, so that the Windows edition
   can be checked against the test server's certificate through the system's own store. (Wine
   keeps the store in the registry; the test takes the certificate out again with reg.)
   Usage: trust_root FILE.der */
#include <windows.h>
#include <wincrypt.h>
#include <stdio.h>

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return 2;
    FILE* file = _wfopen(argv[1], L"rb");
    if (!file) return 1;
    static BYTE der[65536];
    const DWORD size = (DWORD)fread(der, 1, sizeof der, file);
    fclose(file);
    HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0,
                                     CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
    if (!store) return 1;
    const BOOL added = CertAddEncodedCertificateToStore(
        store, X509_ASN_ENCODING, der, size, CERT_STORE_ADD_REPLACE_EXISTING, NULL);
    CertCloseStore(store, 0);
    return added ? 0 : 1;
}
