// Runs first in the page and in every worker thread: libsodium draws its random bytes through
// Module.getRandomValue, which its own browser build defines; here each thread gets one from the Web Crypto API.
Module['getRandomValue'] = function() {
  var word = new Uint32Array(1);
  crypto.getRandomValues(word);
  return word[0] >>> 0;
};
