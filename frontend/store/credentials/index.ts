export { PROVIDER_IDS, isProviderId, DEFAULT_MODELS, DEFAULT_OLLAMA_BASE_URL, DEFAULT_OLLAMA_MODELS, DEFAULT_OPENROUTER_MODELS, type ProviderId, type ModelRecord } from "./providers";
export { useProviderStore, type ProviderState } from "./useProviderStore";
export { useApiKeysStore, API_KEYS_DEFAULTS, type ApiKeysState, type ApiKeysData, type ApiKeysActions } from "./useApiKeysStore";
export { useUserStore, type User, type UserState, type Subscription } from "./useUserStore";
export { useKeyringStatus, keyringSettled, KEYRING_UNAVAILABLE_MESSAGE } from "./keyring";
export { refreshGridwrenApiKey, syncGridwrenToken, logoutGridwren } from "./serviceToken";
export { credentialsRestored, restoreCredentials, useCredentialsRestore } from "./restore";
export { clearCredentialSecrets } from "./signOut";
