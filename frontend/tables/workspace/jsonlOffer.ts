// The JSON Lines question as a notice inside the app. It stays until it is
// answered and blocks nothing: the JSON file is already catalogued and works
// as it is, and a yes converts it in the background.
import { toast } from "sonner";
import { jsonlCopyText, jsonlOfferText, type JsonlOffer } from "./importFiles";

export function showJsonlOffer(offer: JsonlOffer, convert: () => void): void {
  const [question, ask] = jsonlOfferText(offer.rows).split("\n");
  toast(question, {
    id: `jsonl-offer-${offer.tableId}`,
    description: `${ask} ${jsonlCopyText(offer)}`,
    duration: Infinity,
    action: { label: "Convert", onClick: convert },
    cancel: { label: "Keep JSON", onClick: () => {} },
  });
}
