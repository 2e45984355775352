// @vitest-environment jsdom
// Keys on the account screen: saved to the keyring (never to local storage), cleared, and the provider selection rule.
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const keyring = new Map<string, string>();
vi.mock("../../host/secrets", () => ({
  KeyringUnavailableError: class extends Error {},
  secrets: {
    get: async (name: string) => keyring.get(name) ?? null,
    set: async (name: string, value: string) => void keyring.set(name, value),
    delete: async (name: string) => void keyring.delete(name),
  },
}));

const { TooltipProvider } = await import("../../ui/Tooltip");
const { ApiKeysCard } = await import("./ApiKeysCard");
const { ProviderSettingsCard } = await import("./ProviderSettingsCard");
const { useApiKeysStore, API_KEYS_DEFAULTS } = await import("../../store/credentials/useApiKeysStore");
const { useProviderStore } = await import("../../store/credentials/useProviderStore");

function renderKeys() {
  return render(
    <TooltipProvider>
      <ApiKeysCard />
      <ProviderSettingsCard />
    </TooltipProvider>,
  );
}

const block = (id: string) => screen.getByTestId(`key-${id}`);
const field = (id: string) => block(id).querySelector("input") as HTMLInputElement;
const button = (id: string, label: string) =>
  [...block(id).querySelectorAll("button")].find((b) => b.textContent === label) as HTMLButtonElement | undefined;

async function saveKey(id: string, value: string) {
  fireEvent.change(field(id), { target: { value } });
  await act(async () => {
    fireEvent.click(button(id, "Save")!);
  });
  await waitFor(() => expect(button(id, "Save")?.textContent).toBe("Save"), { timeout: 2000 });
}

beforeEach(() => {
  keyring.clear();
  localStorage.clear();
  useApiKeysStore.setState({ ...API_KEYS_DEFAULTS });
  useProviderStore.setState({ textGenerationProvider: null });
});
afterEach(cleanup);

describe("API keys on the account screen", () => {
  it("Save is enabled only for a changed value; a saved key selects its provider when none is selected, a second keeps the first", async () => {
    renderKeys();
    expect(button("gemini", "Save")!.disabled).toBe(true);
    expect(screen.getByTestId("provider-note").textContent).toBe("Configure API keys above to enable provider selection");

    await saveKey("gemini", "  gem-key-1  ");
    expect(useApiKeysStore.getState().geminiApiKey).toBe("gem-key-1");
    expect(keyring.get([...keyring.keys()].find((k) => /gemini/i.test(k))!)).toBe("gem-key-1");
    expect(useProviderStore.getState().textGenerationProvider).toBe("gemini");
    expect(screen.getByTestId("provider-note").textContent).toBe("Used for: Chat conversations and title generation");
    expect(button("gemini", "Save")!.disabled).toBe(true);
    expect(block("gemini").textContent).toContain("Current model: gemini-2.5-flash");

    await saveKey("groq", "groq-key");
    expect(useProviderStore.getState().textGenerationProvider).toBe("gemini");
    expect(JSON.stringify({ ...localStorage })).not.toMatch(/gem-key-1|groq-key/);
  });

  it("Clear empties the field, the store and the keyring, and leaves the selection", async () => {
    renderKeys();
    await saveKey("gemini", "gem-key-2");
    await act(async () => {
      fireEvent.click(button("gemini", "Clear")!);
    });
    await waitFor(() => expect([...keyring.values()]).not.toContain("gem-key-2"));
    expect(field("gemini").value).toBe("");
    expect(useApiKeysStore.getState().geminiApiKey).toBeNull();
    expect(button("gemini", "Clear")).toBeUndefined();
    expect(useProviderStore.getState().textGenerationProvider).toBe("gemini");
  });

  it("offers only providers with a credential; None clears the selection; Ollama needs no key", async () => {
    renderKeys();
    const select = screen.getByLabelText("Provider") as HTMLSelectElement;
    const enabled = () => [...select.options].filter((o) => !o.disabled).map((o) => o.value);
    expect(enabled()).toEqual(["none", "ollama"]);
    await saveKey("openai", "sk-test");
    expect(enabled()).toEqual(["none", "openai", "ollama"]);
    fireEvent.change(select, { target: { value: "none" } });
    expect(useProviderStore.getState().textGenerationProvider).toBeNull();
    fireEvent.change(select, { target: { value: "ollama" } });
    expect(useProviderStore.getState().textGenerationProvider).toBe("ollama");
  });

  it.each([
    ["gemini", "Gemini API Key", "Google AI Studio", "Model Selection", "geminiApiKey", "selectedGeminiModel"],
    ["groq", "Groq API Key", "Groq Console", "Text Generation Model", "groqApiKey", "selectedGroqTextModel"],
    ["openai", "OpenAI API Key", "OpenAI Platform", "Model Selection", "openaiApiKey", "selectedOpenAIModel"],
    ["openrouter", "OpenRouter API Key", "OpenRouter", "Model Selection", "openrouterApiKey", "selectedOpenRouterModel"],
  ] as const)("the %s block stores its own key and model", async (id, label, linkText, modelLabel, keyField, modelField) => {
    renderKeys();
    expect(block(id).textContent).toContain(label);
    expect(block(id).textContent).toContain(linkText);
    await saveKey(id, `${id}-secret`);
    expect(useApiKeysStore.getState()[keyField]).toBe(`${id}-secret`);
    expect(keyring.get([...keyring.keys()].find((k) => k.toLowerCase().includes(id))!)).toBe(`${id}-secret`);

    const picker = within(block(id)).getByLabelText(modelLabel) as HTMLSelectElement;
    const other = [...picker.options].map((o) => o.value).find((v) => v !== "" && v !== useApiKeysStore.getState()[modelField])!;
    fireEvent.change(picker, { target: { value: other } });
    expect(useApiKeysStore.getState()[modelField]).toBe(other);
    expect(block(id).textContent).toContain(`Current model: ${other}`);
  });
});
