/*
 * Derives the SRP verifier v = g^x mod N from a name, password and salt, and creates accounts with
 * a fresh salt.
 */
#include <openssl/crypto.h>

#include "quarnel_srp/big_number.hpp"
#include "quarnel_srp/client.hpp"

namespace quarnel_srp {

Bytes32 password_verifier(const NormalizedString& username, const NormalizedString& password, const Bytes32& salt) {
    BnCtx ctx = bn_ctx();
    Digest x_bytes = password_private_key(username, password, salt);
    const Bn x = bn_from_le(x_bytes);
    // Wipes the byte copy of the private exponent once x holds it.
    OPENSSL_cleanse(x_bytes.data(), x_bytes.size());
    // Asks OpenSSL for constant-time exponentiation, because x is secret.
    BN_set_flags(x.get(), BN_FLG_CONSTTIME);
    const Bn n = bn_from_le(kLargeSafePrime);
    const Bn g = bn_from_word(kGenerator);
    Bn v = bn_new();
    bn_check(BN_mod_exp(v.get(), g.get(), x.get(), n.get(), ctx.get()));
    return to_padded_32_le(v.get());
}

Account generate_account(const NormalizedString& username, const NormalizedString& password, RandomSource& random) {
    Account account;
    random.fill(account.salt);
    // Must precede the verifier, which depends on the final salt; 0x12 becomes 0x92.
    account.salt[31] |= 0x80;
    account.verifier = password_verifier(username, password, account.salt);
    return account;
}

}  // namespace quarnel_srp
