// The provider and model for a fresh chat: a compact summary that opens into two pickers.
import { ChevronUp, SlidersHorizontal } from "lucide-react";
import { useEffect, useState } from "react";
import { useNavigate } from "react-router";
import { useShallow } from "zustand/react/shallow";
import { providerInfo } from "../../agents";
import { useApiKeysStore } from "../../store/credentials/useApiKeysStore";
import { useProviderStore } from "../../store/credentials/useProviderStore";
import { credentialsRestored, useCredentialsRestore } from "../../store/credentials/restore";
import { usableProviders, modelsOf, selectedModelOf, selectModel } from "./providerChoice";
import { Button } from "../../ui/Button";
import { Select } from "../../ui/Select";

export function ProviderPicker() {
  const navigate = useNavigate();
  const keys = useApiKeysStore(useShallow((s) => s));
  const provider = useProviderStore((s) => s.textGenerationProvider);
  const setProvider = useProviderStore((s) => s.setTextGenerationProvider);
  const [open, setOpen] = useState(false);
  const restored = useCredentialsRestore((s) => s.restored);
  useEffect(() => void credentialsRestored(), []);
  const usable = usableProviders(keys, provider);

  // Until the keyring has answered, no key can be said to be missing.
  if (!restored) return null;
  if (usable.length === 0) {
    return (
      <p className="px-1 pb-2 text-xs text-muted-foreground">
        No API keys configured. Please add an API key in{" "}
        <button type="button" className="underline underline-offset-2 hover:text-foreground" onClick={() => navigate("/account")}>
          settings
        </button>
        .
      </p>
    );
  }
  const current = provider && usable.includes(provider) ? provider : null;
  const models = current ? modelsOf(current, keys) : [];
  const modelKey = current ? selectedModelOf(current, keys) : "";
  const model = models.find((m) => m.key === modelKey);
  const summary = current ? `${providerInfo(current).name} · ${model?.shortName ?? modelKey}` : "Select AI";

  if (!open) {
    return (
      <div className="pb-2">
        <Button size="sm" variant="ghost" onClick={() => setOpen(true)} data-testid="provider-summary">
          <SlidersHorizontal aria-hidden className="size-3.5" />
          {summary}
        </Button>
      </div>
    );
  }
  return (
    <section className="mb-2 rounded-lg border border-border bg-surface p-3" aria-label="Agent Provider">
      <div className="mb-2 flex items-center justify-between">
        <h3 className="text-xs font-semibold text-foreground">Agent Provider</h3>
        <Button size="icon-sm" variant="ghost" aria-label="Collapse" onClick={() => setOpen(false)}>
          <ChevronUp aria-hidden className="size-3.5" />
        </Button>
      </div>
      <div className="grid grid-cols-2 gap-2">
        <Select
          label="Provider"
          placeholder="Select provider"
          value={current ?? ""}
          options={usable.map((id) => ({ value: id, label: providerInfo(id).name }))}
          onChange={(v) => setProvider(v as typeof provider)}
        />
        <Select
          label="Model"
          placeholder="Select model"
          value={current ? modelKey : ""}
          disabled={!current}
          options={models.map((m) => ({ value: m.key, label: m.name }))}
          onChange={(v) => current && selectModel(current, v)}
        />
      </div>
      {current && model && (
        <p className="mt-2 text-xs text-muted-foreground">
          Using {providerInfo(current).name} · {model.shortName}
          <br />
          {model.description}
        </p>
      )}
    </section>
  );
}
